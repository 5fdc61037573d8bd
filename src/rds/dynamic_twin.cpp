#include "rds/dynamic_twin.h"

#include <unistd.h>

#include <string>

#include "base/program_place.h"
#include "base/shared_library.h"

namespace rds {

void hand_over_to_dynamic_twin(char** argv) {
#ifdef TESSARO_PRIVATE_DIR  // not in the page's build, which has no programs beside it
  if (base::can_load_libraries()) return;
  const std::string dir = base::program_directory();
  if (dir.empty()) return;
  // Beside the program (the build tree), then where it is installed.
  for (const std::string& path :
       {dir + kDynamicTwinName, dir + TESSARO_PRIVATE_DIR "/" + std::string(kDynamicTwinName)}) {
    if (access(path.c_str(), X_OK) == 0) execv(path.c_str(), argv);
  }
#else
  (void)argv;
#endif
}

}  // namespace rds
