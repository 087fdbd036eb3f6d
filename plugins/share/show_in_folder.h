#pragma once

#include <QString>

// Opens the file manager on the folder of `path` with the file selected, where it can.
bool showInFileManager(const QString &path);
