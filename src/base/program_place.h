// Where the running program is.
#pragma once

#include <string>

namespace base {

// The running program's own directory, with a slash; "" when unknown.
std::string program_directory();

}  // namespace base
