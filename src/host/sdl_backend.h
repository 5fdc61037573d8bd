// The SDL2 window backend (linked only into the interactive program).
#pragma once

#include "host/host.h"

namespace host {

Backend* make_sdl_backend();

}  // namespace host
