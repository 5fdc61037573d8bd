// The work file of a run, and the drawing area's backup in it during a
// stereogram run.
#pragma once

#include <cstdio>

namespace tessaro {

// Creates this run's work file in the current directory: a new file under
// a name no other file has, created exclusively without following links,
// readable and writable by its owner only, and unlinked at once, so that
// no other process can open, truncate or remove it and nothing is left
// behind however the run ends. nullptr when it cannot be created.
std::FILE* openswapfile();
// Closes the work file of `swpfle` (removing its name if it still has one).
void closeswapfile();

// Returns 0 when the whole backup was written, non-zero when it was not
// (the picture on screen is then still intact and must not be replaced).
int BackupScreen();
void RestoreScreen();

}  // namespace tessaro
