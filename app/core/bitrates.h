#pragma once

#include <QList>

// The MP3 bit rates (kbps) the application offers and the converter accepts: one list for all.
inline const QList<int> &mp3Bitrates()
{
    static const QList<int> rates{64, 128, 192, 256, 320};
    return rates;
}
