#pragma once

#include <QList>
#include <QString>

// The audio formats the application saves, in the order the YouTube page offers them.
enum class AudioFormat { m4a, mp3 };

// "mp3" is mp3; any other text is m4a.
AudioFormat audioFormatFromText(const QString &text);
QString audioFormatName(AudioFormat format);

// The MP3 bit rates (kbps) the application offers and the converter accepts: one list for all.
inline const QList<int> &mp3Bitrates()
{
    static const QList<int> rates{64, 128, 192, 256, 320};
    return rates;
}
