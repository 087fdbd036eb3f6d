/*
 * Flushes through the descriptor with the POSIX calls and renames through std::filesystem, whose
 * error_code overload hands a failure back instead of throwing.
 */
#include "core/platform/disk_sync.h"

#include <filesystem>
#include <unistd.h>

bool DiskSync::everything(int fd) { return ::fsync(fd) == 0; }

bool DiskSync::data(int fd) { return ::fdatasync(fd) == 0; }

std::error_code DiskSync::replace(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()), error);
    return error;
}
