#include "stereo/random.h"

namespace tessaro {

std::uint32_t rds_state = 1;

}  // namespace tessaro
