#pragma once

#include <QString>

// What an audio file saved from a source says about itself, written into the file as tags.
struct AudioTags {
    QString title;
    QString artist; // the channel or author
    QString album; // a playlist's title
    int track = 0; // the position in that playlist; 0: none
    QString cover; // an HTTPS address of the thumbnail or cover; empty: none
    QString lyrics; // read from a file only: its lyrics tag (LRC or plain words)

    bool operator==(const AudioTags &) const = default;
};
