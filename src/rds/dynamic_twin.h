// tessaro-rds is linked statically where the static libraries are there:
// a classic run is about as short as starting a process, and loading the
// C library and the maths library took a third of it. A static program
// cannot load libraries, so runs that may (videos, OpenEXR depth passes,
// ISA-L's inflate for large PNG files) go to its dynamic twin,
// tessaro-rds-dynamic: the same program linked to load them, beside it in
// the build tree or in the private library directory where it is
// installed.
#pragma once

namespace rds {

inline constexpr const char* kDynamicTwinName = "tessaro-rds-dynamic";

// In a static program, runs `argv` in the dynamic twin instead (it does
// not return then). Returns when this program can load libraries itself,
// or has no twin (it then does without: PNG files through libpng, and a
// message for videos and OpenEXR files).
void hand_over_to_dynamic_twin(char** argv);

}  // namespace rds
