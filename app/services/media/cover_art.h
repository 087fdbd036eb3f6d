#pragma once

#include "services/media/local_media_processor.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The pictures embedded in audio files, as small thumbnails the library shows. Each is read once
// by FFmpeg, in the background, and kept in the cache folder under the file's path, size and
// time, so a changed file is read again and an unchanged one never is. Only "this file has no
// picture" is remembered; a read that failed (FFmpeg missing, too slow) is tried again later.
class CoverArt : public QObject {
    Q_OBJECT
public:
    static CoverArt &I();
    // `runner`: FFmpeg (none: the installed one).
    CoverArt(QString cacheFolder, FFmpegRunner *runner, QObject *parent = nullptr);

    // The thumbnail's address when known: empty when the file has no picture, nothing while it
    // has not been read (ask with `request`).
    std::optional<QString> cached(const QString &file) const;
    // Reads the file's picture unless known or already asked for; `ready` follows.
    void request(const QString &file);

    static constexpr int side = 128;
    static constexpr int atOnce = 2;

signals:
    void ready(const QString &file);

private:
    QString keyOf(const QString &file) const;
    std::optional<QString> cachedAt(const QString &key) const;
    void pump();
    QCoro::Task<> read(QString file, QString key);

    QString m_folder;
    LocalMediaProcessor m_processor;
    QHash<QString, QString> m_known; // key → thumbnail address, or empty for none
    QStringList m_waiting;
    QSet<QString> m_reading; // keys being read: one FFmpeg run per file at a time
    int m_running = 0;
};
