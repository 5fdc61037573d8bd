// The headless script runner as a backend (TESSARO_SCRIPT).
#pragma once

#include <string>

#include "host/host.h"

namespace host {

// A runner for the script text; nullptr and a "NAME:LINE: message" in
// `error` when a line is bad. The caller owns the backend.
Backend* make_script_backend_from_text(const std::string& text, const std::string& name, std::string& error);

}  // namespace host
