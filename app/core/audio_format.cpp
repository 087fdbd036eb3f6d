/*
 * Maps the formats to and from text with an exact, case-sensitive match, so "MP3" gives m4a.
 */
#include "core/audio_format.h"

AudioFormat audioFormatFromText(const QString &text)
{
    return text == QLatin1String("mp3") ? AudioFormat::mp3 : AudioFormat::m4a;
}

QString audioFormatName(AudioFormat format)
{
    return format == AudioFormat::mp3 ? QStringLiteral("mp3") : QStringLiteral("m4a");
}
