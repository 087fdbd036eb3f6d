#pragma once

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <chrono>

// "03:07": whole minutes within the hour and whole seconds within the minute, as the pages show a
// position or a length.
inline QString minutesAndSeconds(qint64 milliseconds)
{
    const qint64 seconds = std::max<qint64>(milliseconds, 0) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60 % 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// "03:07", or "1:02:03" from an hour on: a video's length as a list shows it.
inline QString durationText(std::chrono::seconds duration)
{
    const qint64 total = std::max<qint64>(0, duration.count());
    const qint64 hours = total / 3600, minutes = total / 60 % 60, seconds = total % 60;
    const QString tail = QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + u':' + tail : tail;
}
