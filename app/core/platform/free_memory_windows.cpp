#include "core/platform/free_memory.h"

// The Windows heap gives free pages back on its own.
void FreeMemory::giveBack() {}
