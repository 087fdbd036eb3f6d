#include "core/platform/disk_sync.h"

#include <unistd.h>

bool DiskSync::everything(int fd) { return ::fsync(fd) == 0; }

bool DiskSync::data(int fd) { return ::fdatasync(fd) == 0; }
