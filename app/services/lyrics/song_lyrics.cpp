/*
 * Finds lyrics for an audio file, stores them beside it and inside its tags, and reads them back.
 * A finished download enters through the handler at the end, which either copies the lyrics of the
 * song it was made from (`own`, then `keep`) or asks the service (`lookUp`, which is `find`, then
 * `keep`). Timed lyrics go to the .lrc before the tags are tried, so a tag failure matters to the
 * caller just for plain lyrics. New content is written to a part file first and then replaces the
 * old file.
 */
#include "services/lyrics/song_lyrics.h"

#include "core/api_exception.h"
#include "core/app_settings.h"
#include "core/async.h"
#include "core/diagnostics.h"
#include "core/files.h"
#include "services/downloads/download_folder.h"
#include "services/downloads/download_service.h"
#include "services/lyrics/id3_lyrics.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtConcurrent>

namespace {

// Whole seconds, the rest cut off, and minutes are not carried into hours: 225000 ms gives "03:45"
// and 3725000 ms gives "62:05".
QString lengthText(std::chrono::milliseconds length)
{
    const qint64 seconds = length.count() / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QChar(u'0')).arg(seconds % 60, 2, 10, QChar(u'0'));
}

// The tags of an LRC the song's own header replaces.
const QRegularExpression &headerTag()
{
    // Anchored at both ends, so a timed line such as "[00:12.00]text" does not match. "offset" is
    // left out on purpose of the list: `lrcText` must let that tag through, since it shifts the
    // times that follow.
    static const QRegularExpression tag(QStringLiteral("^\\s*\\[(ti|ar|length|al|by|re|ve):[^\\]]*\\]\\s*$"),
                                        QRegularExpression::CaseInsensitiveOption);
    return tag;
}

const QRegularExpression &offsetTag()
{
    static const QRegularExpression tag(QStringLiteral("^\\s*\\[offset:\\s*([+-]?\\d+)\\s*\\]\\s*$"), QRegularExpression::CaseInsensitiveOption);
    return tag;
}

bool isAudio(const QString &file)
{
    const QString ext = QFileInfo(file).suffix().toLower();
    return ext == QLatin1String("mp3") || ext == QLatin1String("m4a");
}

} // namespace

// Only the last extension is cut: "a.b.mp3" gives "a.b.lrc".
QString SongLyrics::lrcPathOf(const QString &song)
{
    const QFileInfo info(song);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".lrc"));
}

QString SongLyrics::lrcText(const QString &title, const QString &artist, std::chrono::milliseconds length, const QString &synced)
{
    QStringList lines;
    // `simplified` folds line breaks into spaces, so a title cannot spill out of its one-line tag.
    if (!title.isEmpty())
        lines << QStringLiteral("[ti:") + title.simplified() + u']';
    if (!artist.isEmpty())
        lines << QStringLiteral("[ar:") + artist.simplified() + u']';
    // Zero stands for an unknown length, which gets no tag.
    if (length.count() > 0)
        lines << QStringLiteral("[length:") + lengthText(length) + u']';
    QString text = synced;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString &line : text.split(u'\n')) {
        // The listed tags of `synced` go even when no replacement was written above, for example
        // [by:], or [ti:] with an empty title.
        if (line.trimmed().isEmpty() || headerTag().match(line).hasMatch())
            continue;
        lines << line.trimmed();
    }
    return lines.join(u'\n') + u'\n';
}

// The first offset tag wins: "[offset:+250]" gives 250. A number too large for 64 bits reads as 0.
qint64 SongLyrics::offsetOf(const QString &lrc)
{
    for (const QString &line : lrc.split(u'\n')) {
        if (const QRegularExpressionMatch m = offsetTag().match(line); m.hasMatch())
            return m.captured(1).toLongLong();
    }
    return 0;
}

// Drops each existing offset tag, then puts the new one after the last header. With 250, "[ti:A]"
// followed by "[00:01.00]x" becomes "[ti:A]", "[offset:+250]", "[00:01.00]x".
QString SongLyrics::withOffset(const QString &lrc, qint64 offset)
{
    QStringList kept;
    int lastHeader = -1;
    for (const QString &line : lrc.split(u'\n')) {
        if (offsetTag().match(line).hasMatch())
            continue;
        // The index counts lines in `kept`, not in `lrc`, because the insertion below works on
        // `kept`.
        if (headerTag().match(line).hasMatch())
            lastHeader = int(kept.size());
        kept << line;
    }
    // Splitting text that ends in a newline leaves an empty last element; without this, each
    // change of the offset would add a blank line at the end.
    while (!kept.isEmpty() && kept.last().isEmpty())
        kept.removeLast();
    // Without a header `lastHeader` is still -1 and the tag becomes the first line. A negative
    // number brings its own sign.
    if (offset != 0)
        kept.insert(lastHeader + 1, QStringLiteral("[offset:%1%2]").arg(offset > 0 ? QStringLiteral("+") : QString()).arg(offset));
    return kept.join(u'\n') + u'\n';
}

QCoro::Task<std::optional<SongLyrics::Lyrics>> SongLyrics::find(QString file)
{
    // A failure to read the tags ends the search and reaches the caller, unlike a failure to read
    // the duration.
    const AudioTags tags = co_await m_processor.tags(file);
    std::chrono::milliseconds length{0};
    try {
        length = std::chrono::milliseconds(qRound64(co_await m_processor.duration(file) * 1000.0));
    } catch (const ApiException &) {
        // A length the file does not tell only makes the match less sure.
    }
    const QString title = tags.title.isEmpty() ? LyricsSyncService::queryFromFileName(QFileInfo(file).fileName()) : tags.title;
    std::optional<LyricsMatch> match;
    // The exact record is asked for only with a title and an artist from the tags; a title guessed
    // from the file name goes to the search.
    if (!tags.title.isEmpty() && !tags.artist.isEmpty())
        match = co_await m_service.exact(tags.title, tags.artist, length);
    if (!match) {
        // Avoids naming the artist twice: the title "Ana - Cer" by "Ana" is searched as it is,
        // while "Cer" becomes "Ana - Cer".
        const QString query = tags.artist.isEmpty() || title.contains(tags.artist, Qt::CaseInsensitive)
            ? title : tags.artist + QStringLiteral(" - ") + title;
        const QList<LyricsMatch> found = co_await m_service.search(query, length);
        if (const LyricsMatch *best = LyricsSyncService::shownAtOnce(query, found, length))
            match = *best;
    }
    if (!match)
        co_return std::nullopt;
    Lyrics lyrics;
    // Synced text counts only if it parses to at least one timed line; otherwise the plain words
    // are tried.
    if (!LyricsSyncService::parseLrc(match->syncedLyrics).isEmpty())
        lyrics.lrc = lrcText(tags.title.isEmpty() ? match->trackName : tags.title,
                             tags.artist.isEmpty() ? match->artistName : tags.artist, length, match->syncedLyrics);
    else if (!match->plainLyrics.trimmed().isEmpty())
        lyrics.plain = match->plainLyrics.trimmed();
    else
        co_return std::nullopt;
    co_return lyrics;
}

void SongLyrics::keepLrc(const QString &file, const QString &lrc)
{
    // The existing .lrc stays untouched until the complete new text is in the part file.
    const QString path = lrcPathOf(file);
    Files::writeDurably(path + QStringLiteral(".part"), lrc.toUtf8());
    Files::replace(path + QStringLiteral(".part"), path);
}

QCoro::Task<> SongLyrics::keep(QString file, Lyrics lyrics)
{
    // The .lrc first: it is the song's lyrics even where its tags cannot be written now (a
    // player holding the file open on Windows, a tag of a kind not rewritten).
    if (lyrics.timed())
        keepLrc(file, lyrics.lrc);
    // For timed lyrics the tag holds the whole LRC, times included, which is how `own` can recover
    // them from the tags alone.
    const QString text = (lyrics.timed() ? lyrics.lrc : lyrics.plain).trimmed();
    const QString part = file + QStringLiteral(".lyrics.part");
    try {
        const QString ext = QFileInfo(file).suffix().toLower();
        if (ext == QLatin1String("mp3")) {
            // A song is a few megabytes: read, framed and written off the UI thread.
            // Nothing crosses the worker thread but the outcome: an empty text when written. Named,
            // not made inside co_await: g++ 12 destroys such a temporary twice.
            const auto write = [file, part, text]() -> QString {
                QFile in(file);
                if (!in.open(QIODevice::ReadOnly))
                    return in.errorString();
                const std::optional<QByteArray> tagged = Id3Lyrics::withLyrics(in.readAll(), text);
                if (!tagged)
                    return QStringLiteral("an ID3 tag of a kind not rewritten");
                try {
                    Files::writeDurably(part, *tagged);
                } catch (const ApiException &e) {
                    return e.error;
                }
                return {};
            };
            // The worker reports failure as text; it is thrown here so that the catch below
            // handles both formats alike.
            const QString failure = co_await QtConcurrent::run(write);
            if (!failure.isEmpty())
                throw FileError(failure);
        } else if (ext == QLatin1String("m4a")) {
            co_await m_processor.writeLyrics(file, part, text);
        } // other kinds keep their lyrics in the .lrc only
        // No part file exists for other kinds of audio, and their song file is left alone.
        if (QFileInfo::exists(part))
            co_await Files::replaceInBackground(part, file);
    } catch (...) {
        QFile::remove(part);
        // Plain lyrics had no other place than the tags, so their loss must reach the caller.
        if (!lyrics.timed())
            throw;
        Diagnostics::record(QStringLiteral("lyrics"), std::current_exception()); // kept in the .lrc
    }
}

QCoro::Task<bool> SongLyrics::lookUp(QString file)
{
    try {
        const std::optional<Lyrics> found = co_await find(file);
        if (!found)
            co_return false;
        co_await keep(file, *found);
        co_return true;
    } catch (...) {
        // To the caller, a failure and a search without a result look the same: false.
        Diagnostics::record(QStringLiteral("lyrics"), std::current_exception());
        co_return false;
    }
}

QCoro::Task<std::optional<SongLyrics::Lyrics>> SongLyrics::own(QString file)
{
    // A missing file has size 0 and passes the size test, so it is `open` that turns it away. A
    // .lrc that is missing, too large or without a timed line leads on to the tags.
    QFile lrc(lrcPathOf(file));
    // A song's lyrics are a few kilobytes: anything past a megabyte is no .lrc of a song.
    if (lrc.size() <= 1024 * 1024 && lrc.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(lrc.readAll());
        if (!LyricsSyncService::parseLrc(text).isEmpty()) {
            Lyrics timed{text, {}};
            co_return timed;
        }
    }
    AudioTags tags;
    try {
        tags = co_await m_processor.tags(file);
    } catch (const ApiException &) {
        co_return std::nullopt;
    }
    if (tags.lyrics.trimmed().isEmpty())
        co_return std::nullopt;
    Lyrics held;
    if (!LyricsSyncService::parseLrc(tags.lyrics).isEmpty())
        held.lrc = tags.lyrics;
    else
        held.plain = tags.lyrics.trimmed();
    co_return held;
}

void keepLyricsWithSongs(DownloadService &downloads, SongLyrics &lyrics, AppSettings *settings)
{
    // `lyrics` and `settings` are captured by address and used at each finished transfer, so both
    // must live as long as the connection, which ends with `downloads`.
    QObject::connect(&downloads, &DownloadService::ended, &downloads, [&lyrics, settings](const Transfer::Ptr &t) {
        if (t->state != TransferState::done || !t->path || t->kind == TransferKind::youtubePreview || !isAudio(*t->path))
            return;
        // Read at each finished transfer, so a change of the setting applies to the next one.
        // Without settings the lookup is on.
        if (settings && !settings->lyricsWithSongs())
            return;
        // Compares the file's own folder, so a song in a subfolder is not looked up.
        if (QFileInfo(*t->path).absolutePath() != DownloadFolder::sonivraDir().absolutePath())
            return;
        // A copy made here (an MP3 of a song in the folder) takes the song's own lyrics with it.
        const QString source = t->kind == TransferKind::localAudio ? t->url : QString();
        // Path and source are parameters, not captures: they are copied into the coroutine's frame
        // and outlive the lambda object, which is gone once the first wait returns control.
        Async::spawn([](SongLyrics &songs, QString path, QString from) -> QCoro::Task<> {
            if (!from.isEmpty()) {
                try {
                    // If the source has no lyrics of its own, control falls through to the lookup;
                    // an error while copying them ends the work without one.
                    const std::optional<SongLyrics::Lyrics> own = co_await songs.own(from);
                    if (own) {
                        co_await songs.keep(path, *own);
                        co_return;
                    }
                } catch (...) {
                    Diagnostics::record(QStringLiteral("lyrics"), std::current_exception());
                    co_return;
                }
            }
            co_await songs.lookUp(path);
        }(lyrics, *t->path, source));
    });
}
