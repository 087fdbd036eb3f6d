#pragma once

#include <QStringList>

// What this platform's player plays beyond what every platform does.
namespace Playable {

// Sound files by extension, in lower case, without the dot.
const QStringList &extraAudioExtensions();

} // namespace Playable
