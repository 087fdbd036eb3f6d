#include "core/platform/disk_sync.h"

#include <io.h>

// The C runtime's commit flushes the file's buffers to the disk (FlushFileBuffers).
bool DiskSync::everything(int fd) { return ::_commit(fd) == 0; }

bool DiskSync::data(int fd) { return ::_commit(fd) == 0; }
