#include "core/platform/playable.h"

// Media Foundation: the common list only.
const QStringList &Playable::extraAudioExtensions()
{
    static const QStringList list;
    return list;
}
