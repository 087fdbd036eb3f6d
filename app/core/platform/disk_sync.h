#pragma once

#include <QString>

#include <system_error>

// Bytes written to an open file that are on the disk when this returns, as far as the platform
// can promise; false when it could not. `fd` is a file descriptor (QFile::handle()).
namespace DiskSync {

bool everything(int fd); // the data and what describes it (its size)
bool data(int fd); // the data; less to wait for where the platform tells them apart

// `from` renamed to `to` in one step, replacing what `to` names (which the C library's rename
// refuses on Windows); std::errc::cross_device_link when they are on two file systems.
std::error_code replace(const QString &from, const QString &to);

} // namespace DiskSync
