#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

// File steps that must not leave a half-written file behind. Both throw FileError.
namespace Files {

// Writes `bytes` to a new or emptied file and flushes them to disk before returning.
void writeDurably(const QString &path, const QByteArray &bytes);
// Renames `from` to `to`, replacing a file already at `to` in one step.
void replace(const QString &from, const QString &to);
// The same off the calling thread, with `from` flushed to disk first. Renaming a large unflushed
// file over another makes ext4 write it out while it holds the folder's lock, and every other
// look into that folder (even on the UI thread) waits for it.
QCoro::Task<> replaceInBackground(QString from, QString to);

} // namespace Files
