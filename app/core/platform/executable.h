#pragma once

#include <QString>

// A program's file name as this platform spells it: "ffmpeg" is "ffmpeg.exe" on Windows.
namespace Executable {

inline QString named(const QString &stem)
{
#ifdef Q_OS_WIN
    return stem + QStringLiteral(".exe");
#else
    return stem;
#endif
}

} // namespace Executable
