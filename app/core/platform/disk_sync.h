#pragma once

// Bytes written to an open file that are on the disk when this returns, as far as the platform
// can promise; false when it could not. `fd` is a file descriptor (QFile::handle()).
namespace DiskSync {

bool everything(int fd); // the data and what describes it (its size)
bool data(int fd); // the data; less to wait for where the platform tells them apart

} // namespace DiskSync
