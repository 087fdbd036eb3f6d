#include "core/platform/playable.h"

// GStreamer plays the Ogg family under each of its names: ".oga" is how the desktop's sound
// themes name theirs.
const QStringList &Playable::extraAudioExtensions()
{
    static const QStringList list{QStringLiteral("oga")};
    return list;
}
