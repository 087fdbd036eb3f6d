/*
 * Looks up timed lyrics over HTTP, orders the candidates by how well they fit a song, and turns
 * LRC text into sorted timed lines. A search drops records without synced text, scores the rest
 * and returns them in descending order; shownAtOnce relies on that order, since it judges the
 * first element alone. The exact lookup derives its address from the search address and also
 * accepts a record with plain words only. Scoring, parsing and file-name cleaning keep no state,
 * while the two requests share the transport and the addresses.
 */
#include "services/lyrics/lyrics_sync_service.h"

#include "core/api_exception.h"
#include "core/network/api_client.h"
#include "core/network/http_transport.h"
#include "core/service_addresses.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A member in its text form: numbers and booleans as JSON writes them.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isUndefined() || value.isNull())
        return QString();
    // A track whose name arrives as the bare number 1999 still gets the name "1999";
    // QJsonValue::toString() alone would give an empty text for it.
    return value.toVariant().toString();
}

LyricsMatch matchFrom(const QJsonObject &object)
{
    LyricsMatch match;
    // The fallback applies only when trackName is absent. A null trackName counts as present and
    // gives an empty name.
    const QJsonValue track = object.value(QStringLiteral("trackName"));
    match.trackName = textOf(track.isUndefined() ? object.value(QStringLiteral("name")) : track);
    match.artistName = textOf(object.value(QStringLiteral("artistName")));
    // A missing or non-numeric duration becomes 0, which shownAtOnce takes as an unknown length.
    match.duration = object.value(QStringLiteral("duration")).toDouble(0);
    match.syncedLyrics = object.value(QStringLiteral("syncedLyrics")).toString();
    match.plainLyrics = object.value(QStringLiteral("plainLyrics")).toString();
    return match;
}

} // namespace

LyricsSyncService::LyricsSyncService(const ServiceAddresses &addresses, std::unique_ptr<HttpTransport> transport)
    : m_addresses(addresses), m_http(transport ? std::move(transport) : ApiClient::media())
{
}

LyricsSyncService::~LyricsSyncService() = default;

QStringList LyricsSyncService::queryWords(const QString &query)
{
    // Without the Unicode option a letter such as "ă" would count as a separator, and "inimă"
    // would be cut down to "inim".
    static const QRegularExpression nonWord(QStringLiteral("\\W+"), QRegularExpression::UseUnicodePropertiesOption);
    QStringList words;
    QSet<QString> seen;
    // Lower case matches the haystacks built in score and shownAtOnce. "Love me, love a lot" gives
    // love, me, lot: the repeat would count twice in the coverage, and one-letter or empty pieces
    // would be found in nearly every title.
    for (const QString &piece : query.toLower().split(nonWord)) {
        if (piece.size() > 1 && !seen.contains(piece)) {
            seen.insert(piece);
            words << piece;
        }
    }
    return words;
}

const LyricsMatch *LyricsSyncService::shownAtOnce(const QString &query, const QList<LyricsMatch> &ranked,
                                                 std::chrono::milliseconds songDuration)
{
    if (ranked.isEmpty())
        return nullptr;
    constexpr double closeSeconds = 3.0;
    const LyricsMatch &best = ranked.first();
    const QStringList words = queryWords(query);
    const QString haystack = (best.trackName + u' ' + best.artistName).toLower();
    // With no usable query words this is false, so the decision then rests on the length alone.
    const bool sharesAWord = std::any_of(words.begin(), words.end(), [&haystack](const QString &w) { return haystack.contains(w); });
    // Both lengths must be known, or two zeroes would pass for a match. A song of 180 s accepts a
    // candidate of 182.5 s and refuses one of 184 s.
    const bool closeInLength = songDuration.count() > 0 && best.duration > 0
        && std::abs(double(songDuration.count()) / 1000.0 - best.duration) <= closeSeconds;
    // The pointer leads into the caller's list, so it holds only while that list lives and is not
    // changed.
    return sharesAWord || closeInLength ? &best : nullptr;
}

double LyricsSyncService::score(const QStringList &queryWords, const LyricsMatch &match, std::chrono::milliseconds songDuration)
{
    const QString haystack = (match.trackName + u' ' + match.artistName).toLower();
    // This is a substring test, not a whole-word one: "art" is also found in "heart".
    const auto hits = std::count_if(queryWords.begin(), queryWords.end(), [&haystack](const QString &w) { return haystack.contains(w); });
    // The floor of 1 keeps an empty word list from dividing by zero; its coverage is then 0.
    const double coverage = double(hits) / double(std::max<qsizetype>(queryWords.size(), 1));
    const double gap = std::abs(double(songDuration.count()) / 1000.0 - match.duration);
    // Two of four words found and a gap of 12 s give 50 - 12 = 38. The cap on the gap keeps the
    // result between -100 and 100, so a wildly different length costs no more than all the words
    // can earn.
    return 100.0 * coverage - std::min(gap, 100.0);
}

QCoro::Task<QList<LyricsMatch>> LyricsSyncService::search(QString query, std::chrono::milliseconds songDuration)
{
    HttpRequest request;
    request.url = m_addresses.syncedLyricsSearchUrl;
    request.query = {{QStringLiteral("q"), query}};
    request.headers = {{"User-Agent", QStringLiteral("Sonivra/1.1 (%1)").arg(m_addresses.productSiteUrl).toUtf8()}};
    request.receiveTimeout = std::chrono::seconds(25);
    request.maxBodyBytes = 4 * 1024 * 1024; // a page of candidates with their lyrics
    const HttpResponse reply = co_await m_http->send(std::move(request));
    const QJsonValue body = ApiClient::checked(reply);
    if (!body.isArray())
        throw ApiException(LyricsSyncService::tr("Răspuns invalid de la serviciul de versuri."));

    // The score is kept beside its match so that sorting compares finished numbers instead of
    // scoring again at each comparison.
    struct Ranked {
        LyricsMatch match;
        double score;
    };
    const QStringList words = queryWords(query);
    QList<Ranked> ranked;
    for (const QJsonValue element : body.toArray()) {
        const QJsonValue synced = element.toObject().value(QStringLiteral("syncedLyrics"));
        // Only candidates with real timed text go on; one with plain lyrics alone is left out
        // here, though exact accepts it.
        if (!element.isObject() || !synced.isString() || synced.toString().trimmed().isEmpty())
            continue;
        LyricsMatch match = matchFrom(element.toObject());
        const double s = score(words, match, songDuration);
        ranked.append({std::move(match), s});
    }
    // Stable, so candidates with equal scores stay in the order the service sent them.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) { return a.score > b.score; });
    QList<LyricsMatch> matches;
    for (Ranked &r : ranked)
        matches.append(std::move(r.match));
    co_return matches;
}

QCoro::Task<std::optional<LyricsMatch>> LyricsSyncService::exact(QString track, QString artist, std::chrono::milliseconds songDuration)
{
    // The service's exact lookup sits beside its search: ".../api/search" and ".../api/get".
    QString address = m_addresses.syncedLyricsSearchUrl;
    // An address of any other shape has no known neighbour, so the answer is "none" without a
    // request.
    if (!address.endsWith(QLatin1String("/search")))
        co_return std::nullopt;
    // Only the word goes and the slash before it stays, so appending "get" completes the path.
    address.chop(int(qstrlen("search")));
    address += QStringLiteral("get");
    HttpRequest request;
    request.url = address;
    // The length is sent in whole seconds, rounded: 215 400 ms goes out as 215 and 215 500 ms as
    // 216.
    request.query = {{QStringLiteral("track_name"), track},
                     {QStringLiteral("artist_name"), artist},
                     {QStringLiteral("duration"), QString::number(qRound64(double(songDuration.count()) / 1000.0))}};
    request.headers = {{"User-Agent", QStringLiteral("Sonivra/1.1 (%1)").arg(m_addresses.productSiteUrl).toUtf8()}};
    request.receiveTimeout = std::chrono::seconds(25);
    request.maxBodyBytes = 1024 * 1024;
    HttpResponse reply;
    try {
        reply = co_await m_http->send(std::move(request));
    } catch (const HttpError &error) {
        // A 404 is an ordinary answer here. Other statuses, and failures that brought no response
        // at all, go on to the caller.
        if (error.response && error.response->status == 404)
            co_return std::nullopt; // not known there
        throw;
    }
    const QJsonValue body = ApiClient::checked(reply);
    if (!body.isObject())
        throw ApiException(LyricsSyncService::tr("Răspuns invalid de la serviciul de versuri."));
    LyricsMatch match = matchFrom(body.toObject());
    if (match.syncedLyrics.trimmed().isEmpty() && match.plainLyrics.trimmed().isEmpty())
        co_return std::nullopt;
    co_return match;
}

// Works line by line, and a line may carry several time tags: "[00:12.50][01:02.5]Hello" gives
// "Hello" at 12 500 ms and again at 62 500 ms. Lines without a time tag, such as title or artist
// headers, are passed over.
QList<SyncedLine> LyricsSyncService::parseLrc(const QString &text)
{
    static const QRegularExpression offsetTag(QStringLiteral("\\[offset:([+-]?\\d+)\\]"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression timeTag(QStringLiteral("\\[(\\d+):(\\d{2})(?:[.:](\\d{1,3}))?\\]"));
    // Huge minute and offset values are held at a quarter of the 64-bit range, so the sums below
    // never wrap round to an early time.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 4;
    qint64 offset = 0;
    if (const QRegularExpressionMatch m = offsetTag.match(text); m.hasMatch()) {
        bool valid = false;
        offset = std::clamp<qint64>(m.capturedView(1).toLongLong(&valid), -limit, limit);
        // An offset too long for 64 bits does not convert and is ignored.
        if (!valid)
            offset = 0;
    }
    const auto minutesOf = [](QStringView digits) -> qint64 {
        bool valid = false;
        const qint64 minutes = digits.toLongLong(&valid);
        // A minute count that does not fit is taken as the largest one allowed, not as 0, which
        // would move the line to the start of the song.
        return valid && minutes <= limit / 60000 ? minutes : limit / 60000;
    };

    QList<SyncedLine> lines;
    for (const QString &line : text.split(u'\n')) {
        QList<QRegularExpressionMatch> tags;
        for (QRegularExpressionMatchIterator it = timeTag.globalMatch(line); it.hasNext();)
            tags.append(it.next());
        if (tags.isEmpty())
            continue;
        // A tagged line without words still gives an entry with empty text.
        const QString words = QString(line).remove(timeTag).trimmed();
        for (const QRegularExpressionMatch &tag : tags) {
            const qint64 seconds = tag.capturedView(2).toLongLong();
            // Only this tag is dropped; the other tags on the same line still count.
            if (seconds >= 60)
                continue;
            const QString fraction = tag.captured(3);
            // Padding on the right makes the digits a decimal fraction: "5" becomes 500 ms, "05"
            // becomes 50 ms and "123" stays 123 ms.
            const qint64 millis = fraction.isEmpty() ? 0 : fraction.leftJustified(3, u'0').toLongLong();
            // A positive offset brings lines forward: [00:10.00] with an offset of 500 gives 9 500
            // ms. The next step holds at 0 what would fall before the start.
            const qint64 time = minutesOf(tag.capturedView(1)) * 60000 + seconds * 1000 + millis - offset;
            lines.append({std::max<qint64>(time, 0), words});
        }
    }
    // Repeated tags put lines out of time order, so sorting is needed; lines with the same time
    // keep their order in the text.
    std::stable_sort(lines.begin(), lines.end(), [](const SyncedLine &a, const SyncedLine &b) { return a.time < b.time; });
    return lines;
}

QString LyricsSyncService::queryFromFileName(const QString &name)
{
    static const QRegularExpression extension(QStringLiteral("\\.[^.]+$"));
    static const QRegularExpression copyNumber(QStringLiteral("\\s*\\(\\d+\\)\\s*$"));
    static const QRegularExpression cover(QStringLiteral("\\s*-\\s*cover\\s*$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression brackets(QStringLiteral("\\[[^\\]]*\\]"));
    static const QRegularExpression tags(QStringLiteral("\\((official|lyrics?|audio|video|hd|4k)[^)]*\\)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The order matters, because the extension, the copy number and the cover mark are each
    // matched at the end of the text. "Ana - Song (Official Video) (1).mp3" loses ".mp3", then
    // "(1)", then "(Official Video)", and leaves "Ana - Song".
    QString query = name;
    if (const QRegularExpressionMatch m = extension.match(query); m.hasMatch())
        query.remove(m.capturedStart(), m.capturedLength());
    query.remove(copyNumber);
    query.remove(cover);
    query.remove(brackets);
    query.remove(tags);
    return query.trimmed();
}
