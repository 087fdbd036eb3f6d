#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

#include "core/network/http_transport.h"
#include "core/service_addresses.h"

// One candidate of the synced-lyrics search.
struct LyricsMatch {
    QString trackName;
    QString artistName;
    double duration = 0; // seconds
    QString syncedLyrics;
    QString plainLyrics; // the words without timing; may be all there is
};

// One timed line of a song's lyrics.
struct SyncedLine {
    qint64 time = 0; // milliseconds from the song's start, never negative
    QString text;
    bool operator==(const SyncedLine &) const = default;
};

// Finds time-synchronised lyrics (LRC) for a song in the public synced-lyrics service, ranks the
// candidates against the song's name and duration, and reads LRC text into timed lines.
class LyricsSyncService {
    Q_DECLARE_TR_FUNCTIONS(LyricsSyncService)

public:
    // `transport`: where the search goes (none: a new one of the application's). `addresses`
    // outlives the service.
    explicit LyricsSyncService(const ServiceAddresses &addresses, std::unique_ptr<HttpTransport> transport = {});
    ~LyricsSyncService();

    // Best first; may be empty.
    QCoro::Task<QList<LyricsMatch>> search(QString query, std::chrono::milliseconds songDuration);
    // The service's own record of this track by this artist of about this length (its "get"),
    // with synced or plain lyrics; none when it has no such track or no words for it.
    QCoro::Task<std::optional<LyricsMatch>> exact(QString track, QString artist, std::chrono::milliseconds songDuration);

    // Never fails: text without valid time tags gives no lines.
    static QList<SyncedLine> parseLrc(const QString &text);
    static QString queryFromFileName(const QString &name);
    // 100 for every query word found and the same duration; a point less per second apart.
    static double score(const QStringList &queryWords, const LyricsMatch &match, std::chrono::milliseconds songDuration);
    static QStringList queryWords(const QString &query);
    // The best of `search`'s candidates when it may be shown without the user choosing it: it
    // shares a word with the query, or its length is within a few seconds of the song's. Null
    // otherwise: the best of unrelated songs is still unrelated.
    static const LyricsMatch *shownAtOnce(const QString &query, const QList<LyricsMatch> &ranked,
                                          std::chrono::milliseconds songDuration);

private:
    const ServiceAddresses &m_addresses;
    std::unique_ptr<HttpTransport> m_http;
};
