// The headless script runner as a backend (TESSARO_SCRIPT).
#pragma once

#include <memory>
#include <string>

#include "base/result.h"
#include "host/host.h"

namespace host {

// A step is taken once the program has read its input this many times,
// since the previous step, with nothing drawn since the read before: it is
// then surely waiting for the step, and every loop it runs (the icon bar
// reads the pointer for each of its 30 controls) has seen the state the
// previous step left. Reads right after drawing do not count, so a busy
// program takes no step.
inline constexpr long kScriptSettleReads = 256;

// A runner for the script text, or "NAME:LINE: message" when a line is bad.
base::Result<std::unique_ptr<Backend>> make_script_backend_from_text(const std::string& text,
                                                                     const std::string& name);

}  // namespace host
