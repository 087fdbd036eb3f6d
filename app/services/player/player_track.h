#pragma once

#include <QString>
#include <QVariantMap>

// One entry of the player's queue.
struct PlayerTrack {
    QString source; // a file path when local, otherwise an address to stream from
    QString title;
    bool local = true;

    // {"source", "title", "local"} in that order, encoded.
    QString toJson() const;
    // The media-session item: id, title, playable, extras.
    QVariantMap media() const;
    bool operator==(const PlayerTrack &) const = default;
};
