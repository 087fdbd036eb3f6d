#include "core/platform/free_memory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

void FreeMemory::giveBack()
{
#ifdef __GLIBC__
    malloc_trim(0); // every thread's arena, not only the calling thread's
#endif
}
