// How many cores this process may run on: those of its CPU affinity mask
// (set by taskset, a container's CPU set or a batch scheduler), which
// may be fewer than the machine has. More busy threads than that only
// take turns on the same cores.
#pragma once

namespace base {

// At least 1.
int usable_cores();

}  // namespace base
