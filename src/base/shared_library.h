// Loading a shared library while the program runs, for what only some runs
// need (ISA-L, OpenEXR's core, the video module): loaded at start, their
// libraries would cost every run of tessaro-rds more than its work.
#pragma once

#include <initializer_list>
#include <string>

namespace base {

// False in a statically linked program: it must load nothing, as a
// library would bring a second C library with it.
bool can_load_libraries();

// The first of `names` that loads (a file name for the loader's search,
// or a path), kept loaded for the rest of the run; nullptr when none does
// or the program cannot load libraries. `why`, when given, gets the
// loader's message for the last name tried.
void* load_library(std::initializer_list<const char*> names, std::string* why = nullptr);

// The address of `name` in a loaded library, or nullptr.
void* library_symbol(void* library, const char* name);

// The same as a function pointer (POSIX guarantees one survives the trip
// through void*).
template <class F>
F library_function(void* library, const char* name) {
  return reinterpret_cast<F>(library_symbol(library, name));
}

}  // namespace base
