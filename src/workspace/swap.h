// The drawing area's backup in the swap file during a stereogram run.
#pragma once

namespace tessaro {

// Returns 0 when the whole backup was written, non-zero when it was not
// (the picture on screen is then still intact and must not be replaced).
int BackupScreen();
void RestoreScreen();

}  // namespace tessaro
