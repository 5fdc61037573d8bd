// Where the running program is, and whether it can load shared libraries
// (a statically linked program has no dynamic loader to do it).
#pragma once

#include <string>

namespace base {

// The running program's own directory, with a slash; "" when unknown.
std::string program_directory();

// False in a statically linked program: it must not dlopen anything, as
// a library would bring a second C library with it.
bool can_load_libraries();

}  // namespace base
