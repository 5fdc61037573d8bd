// Temporary empty definitions so the program links while this layer is
// being written. Delete each one as its real definition lands.
#include "workspace/swap.h"
namespace tessaro {
int BackupScreen() { return 0; }
void RestoreScreen() {}
}  // namespace tessaro
