#pragma once

#include <QByteArray>
#include <QString>

// File steps that must not leave a half-written file behind. Both throw FileError.
namespace Files {

// Writes `bytes` to a new or emptied file and flushes them to disk before returning.
void writeDurably(const QString &path, const QByteArray &bytes);
// Renames `from` to `to`, replacing a file already at `to` in one step.
void replace(const QString &from, const QString &to);

} // namespace Files
