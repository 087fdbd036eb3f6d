#pragma once

#include "core/ordered_json.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// A song made from a lyric: "title", "url" (which identifies it) and, once saved, "path"; its
// keys keep the order they were stored in.
struct SongEntry {
    QList<QPair<QString, QString>> fields;

    std::optional<QString> value(const QString &key) const;
    void set(const QString &key, const QString &value);
    bool operator==(const SongEntry &) const = default;
};

// One saved lyric project.
struct SavedLyric {
    QString id;
    QString title;
    QString text; // never blank
    qint64 ts = 0; // milliseconds since the epoch of the last save from the lyrics page
    std::optional<QString> translation;
    std::optional<QString> coverPath;
    QList<SongEntry> songs;

    // A record as stored; throws FormatError when it cannot be one. Without an "id" the identity
    // is `ts` in decimal.
    static SavedLyric fromJson(const OrderedJson::Value &record);
    // Compact, keys in the stored order, null for an absent translation or cover.
    QString toJson() const;
    SavedLyric copyWith(QString text, QString title, std::optional<QString> translation) const;
    // The song with this address, if the project has it.
    SongEntry *song(const QString &url);
    // Adds a song unless one with its address is there: a song, once made, stays with the project.
    void addSong(const QString &title, const QString &url);
    // The saved file of the song with this address, added (under `title`) when the project lacks it.
    void setSongPath(const QString &url, const QString &path, const QString &title);
    bool operator==(const SavedLyric &) const = default;
};
