#pragma once

#include <QString>
#include <QtGlobal>

#include <algorithm>

// "03:07": whole minutes within the hour and whole seconds within the minute, as the pages show a
// position or a length.
inline QString minutesAndSeconds(qint64 milliseconds)
{
    const qint64 seconds = std::max<qint64>(milliseconds, 0) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60 % 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
