/*
 * Flushes through the C runtime's descriptor and replaces files with MoveFileExW, turning a Win32
 * failure into a std::error_code.
 */
#include "core/platform/disk_sync.h"

#include <io.h>
#include <windows.h>

// The C runtime's commit flushes the file's buffers to the disk (FlushFileBuffers).
bool DiskSync::everything(int fd) { return ::_commit(fd) == 0; }

bool DiskSync::data(int fd) { return ::_commit(fd) == 0; }

std::error_code DiskSync::replace(const QString &from, const QString &to)
{
    if (MoveFileExW(reinterpret_cast<const wchar_t *>(from.utf16()), reinterpret_cast<const wchar_t *>(to.utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    const DWORD error = GetLastError();
    // Returned as a generic code, so a comparison with std::errc::cross_device_link holds whatever
    // the library maps system codes to.
    if (error == ERROR_NOT_SAME_DEVICE)
        return std::make_error_code(std::errc::cross_device_link);
    return {int(error), std::system_category()};
}
