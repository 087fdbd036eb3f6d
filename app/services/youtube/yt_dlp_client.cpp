/*
 * Answers questions about videos, searches and playlists by running yt-dlp once per call and
 * reading the single JSON document it prints. Stream bytes do not pass through yt-dlp:
 * audioStreams() yields addresses, sizes and headers, and bytes() requests them over HTTP in
 * ranges. Every call that waits joins the caller's signal with m_closed, so either one can end it.
 * JSON that cannot be read turns into empty objects, which the callers see as a missing ID or an
 * empty list.
 */
#include "services/youtube/yt_dlp_client.h"

#include "core/api_exception.h"
#include "core/network/api_client.h"
#include "services/ytdlp/yt_dlp_media.h"
#include "services/ytdlp/yt_dlp_program.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>

Q_LOGGING_CATEGORY(lcYtDlp, "sonivra.ytdlp")

std::optional<QString> VideoPlatformClient::parseVideoId(const QString &text)
{
    // A bare ID, else the first link form that yields a valid one: watch, short, embed, shorts
    // (the rest of the text), live.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_-]{11}$"));
    // Each rule is searched for anywhere in the text, and its capture must still be a valid
    // 11-character ID. A rule that matches with a wrong capture does not end the search; the next
    // one is tried. "youtube.com/watch?v=abcdefghijk&list=x" gives "abcdefghijk", because the
    // capture stops at '&'.
    static const QList<QRegularExpression> rules{
        QRegularExpression(QStringLiteral("youtube\\..*?/watch.*?v=([^&/]*)")),
        QRegularExpression(QStringLiteral("youtu\\.be/([^?&/]*)")),
        QRegularExpression(QStringLiteral("youtube\\..*?/embed/([^?&/]*)")),
        QRegularExpression(QStringLiteral("youtube\\..*?/shorts/([A-Za-z0-9_-]*)$")),
        QRegularExpression(QStringLiteral("youtube\\..*?/live/([^?&/]*)")),
    };
    const QString trimmed = text.trimmed();
    if (valid.match(trimmed).hasMatch())
        return trimmed;
    for (const QRegularExpression &rule : rules) {
        const auto match = rule.match(trimmed);
        if (match.hasMatch() && valid.match(match.captured(1)).hasMatch())
            return match.captured(1);
    }
    return std::nullopt;
}

YtDlpClient::YtDlpClient() : m_http(ApiClient::media()) {}

YtDlpClient::~YtDlpClient()
{
    close();
}

// The destructor comes here too, so a client dropped in the middle of a call signals its work to
// stop.
void YtDlpClient::close()
{
    m_closed->cancel(QStringLiteral("closed"));
}

// The options every run shares. The user's own yt-dlp configuration is ignored, so it cannot
// change the output parsed here. Callers add their options after these, then "--", after which
// yt-dlp reads text as a link even if it begins with a dash.
QStringList YtDlpClient::requestProfile()
{
    return QStringList{"--ignore-config", "--no-warnings", "--no-progress", "--socket-timeout", "20",
                       "--extractor-args", "youtube:lang=en;player_client=default,android"}
        + YtDlpProgram::siteArguments();
}

namespace {

// A count from the platform's JSON: 0 unless a positive number that fits (a cast of a larger
// double, or of NaN, would be undefined).
qint64 wholePositive(double value)
{
    // The fraction is cut off: 1.7 gives 1 and 0.9 gives 0. The upper bound lies just under the
    // largest qint64, about 9.22e18.
    return std::isfinite(value) && value >= 1 && value < 9.0e18 ? qint64(value) : 0;
}

} // namespace

QList<AudioStream> YtDlpClient::audioStreamsFromJson(const QByteArray &json)
{
    static const QRegularExpression leadingNumber(QStringLiteral("^(\\d+)"));
    QList<AudioStream> streams;
    const QJsonArray formats = QJsonDocument::fromJson(json).object().value(QStringLiteral("formats")).toArray();
    for (const QJsonValue &value : formats) {
        const QJsonObject f = value.toObject();
        // A format that does not state its video codec reads as an empty string here, and is
        // skipped like one with video.
        const QString vcodec = f.value(QStringLiteral("vcodec")).toString();
        const QString acodec = f.value(QStringLiteral("acodec")).toString();
        const QString protocol = f.value(QStringLiteral("protocol")).toString();
        // Audio only, and served as one file that answers ranges (not a fragmented manifest).
        if (vcodec != QLatin1String("none") || acodec.isEmpty() || acodec == QLatin1String("none"))
            continue;
        if (protocol != QLatin1String("https") && protocol != QLatin1String("http"))
            continue;
        AudioStream s;
        const QString ext = f.value(QStringLiteral("ext")).toString();
        s.container = (ext == QLatin1String("m4a") || ext == QLatin1String("mp4")) ? QStringLiteral("mp4") : ext;
        // The audio bitrate, or the total one when that is missing; both are in kilobits, so 129.5
        // becomes 129500 bits per second.
        const double kbps = f.value(QStringLiteral("abr")).toDouble(f.value(QStringLiteral("tbr")).toDouble());
        s.bitrate = wholePositive(kbps * 1000);
        // An estimate is no size.
        s.size = wholePositive(f.value(QStringLiteral("filesize")).toDouble());
        // Only the leading digits count: "140-drc" gives 140, and an ID without leading digits
        // gives 0.
        s.tag = leadingNumber.match(f.value(QStringLiteral("format_id")).toString()).captured(1).toInt();
        s.url = f.value(QStringLiteral("url")).toString();
        const QJsonObject headers = f.value(QStringLiteral("http_headers")).toObject();
        for (auto it = headers.begin(); it != headers.end(); ++it) {
            // Our transport decides the encoding; the bytes must arrive as they are.
            if (it.value().isString() && it.key().compare(QLatin1String("Accept-Encoding"), Qt::CaseInsensitive) != 0)
                s.headers.append({it.key().toUtf8(), it.value().toString().toUtf8()});
        }
        if (!s.url.isEmpty())
            streams.append(s);
    }
    return streams;
}

namespace {

constexpr std::chrono::seconds processLimit{120}; // a guard; callers set their own, shorter limits
constexpr int maxStreamRetries = 3;
constexpr std::chrono::milliseconds streamRetryPause{200};

QString watchLink(const QString &id)
{
    return QStringLiteral("https://www.youtube.com/watch?v=") + id;
}

// Entries without a valid ID are dropped and do not count towards `max`, so a later good entry can
// take their place.
QList<VideoInfo> entriesOf(const QByteArray &json, int max)
{
    QList<VideoInfo> videos;
    const QJsonArray entries = QJsonDocument::fromJson(json).object().value(QStringLiteral("entries")).toArray();
    for (const QJsonValue &entry : entries) {
        if (videos.size() >= max)
            break;
        const VideoInfo info = YtDlpClient::videoFromJson(entry.toObject());
        if (!info.id.isEmpty())
            videos.append(info);
    }
    return videos;
}

} // namespace

// An invalid ID gives an empty VideoInfo, not an exception; callers must test `id` before using
// the rest.
VideoInfo YtDlpClient::videoFromJson(const QJsonObject &json)
{
    VideoInfo v;
    v.id = json.value(QStringLiteral("id")).toString();
    if (!VideoPlatformClient::parseVideoId(v.id))
        return {};
    v.title = json.value(QStringLiteral("title")).toString();
    // The uploader stands in when the channel is missing or not a string.
    v.author = json.value(QStringLiteral("channel")).toString(json.value(QStringLiteral("uploader")).toString());
    v.url = watchLink(v.id);
    const QJsonValue duration = json.value(QStringLiteral("duration"));
    // Rounded to whole seconds later: a value beyond any count of seconds is no duration.
    if (duration.isDouble() && duration.toDouble() > 0 && duration.toDouble() < 1e9)
        v.durationSeconds = duration.toDouble();
    // The pictures the metadata names, at the size each use needs; the platform's standard
    // per-video addresses when it names none.
    v.thumbnailHigh = YtDlpMedia::pictureOf(json, 480).value_or(QStringLiteral("https://i.ytimg.com/vi/%1/hqdefault.jpg").arg(v.id));
    v.thumbnailMedium = YtDlpMedia::pictureOf(json, 320).value_or(QStringLiteral("https://i.ytimg.com/vi/%1/mqdefault.jpg").arg(v.id));
    return v;
}

QCoro::Task<VideoInfo> YtDlpClient::video(QString url, CancelSignal::Ptr cancel)
{
    QStringList arguments = requestProfile();
    // With --no-playlist, a watch link that also names a list still gives the one video.
    arguments << "--dump-single-json" << "--no-playlist" << "--skip-download" << "--" << url;
    const QByteArray json = co_await YtDlpProgram::run(std::move(arguments), CancelSignal::anyOf(cancel, m_closed), processLimit);
    VideoInfo info = videoFromJson(QJsonDocument::fromJson(json).object());
    if (info.id.isEmpty())
        throw ApiException(QStringLiteral("yt-dlp gave no video"));
    co_return info;
}

QCoro::Task<QList<VideoInfo>> YtDlpClient::search(QString text, int count, CancelSignal::Ptr cancel)
{
    QStringList arguments = requestProfile();
    // The count is part of the search term: 25 and "piano" make "ytsearch25:piano". The flat
    // listing reads the entries without opening every video, so details such as the duration are
    // there only if the listing has them.
    arguments << "--dump-single-json" << "--flat-playlist" << "--skip-download" << "--"
              << QStringLiteral("ytsearch%1:%2").arg(count).arg(text);
    const QByteArray json = co_await YtDlpProgram::run(std::move(arguments), CancelSignal::anyOf(cancel, m_closed), processLimit);
    co_return entriesOf(json, count);
}

QCoro::Task<PlaylistInfo> YtDlpClient::playlist(QString url, CancelSignal::Ptr cancel)
{
    QStringList arguments = requestProfile();
    // Only the list's ID and title are wanted, so one entry is enough; playlistVideos() reads the
    // rest.
    arguments << "--dump-single-json" << "--flat-playlist" << "--skip-download" << "--playlist-end" << "1" << "--" << url;
    const QByteArray json = co_await YtDlpProgram::run(std::move(arguments), CancelSignal::anyOf(cancel, m_closed), processLimit);
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    PlaylistInfo info{object.value(QStringLiteral("id")).toString(), object.value(QStringLiteral("title")).toString()};
    if (info.id.isEmpty())
        throw ApiException(QStringLiteral("yt-dlp gave no playlist"));
    co_return info;
}

QCoro::Task<QList<VideoInfo>> YtDlpClient::playlistVideos(QString playlistId, int max, CancelSignal::Ptr cancel)
{
    QStringList arguments = requestProfile();
    // The link is rebuilt from the ID that playlist() found, not from what the user typed.
    arguments << "--dump-single-json" << "--flat-playlist" << "--skip-download" << "--playlist-end" << QString::number(max)
              << "--" << QStringLiteral("https://www.youtube.com/playlist?list=") + playlistId;
    const QByteArray json = co_await YtDlpProgram::run(std::move(arguments), CancelSignal::anyOf(cancel, m_closed), processLimit);
    co_return entriesOf(json, max);
}

QCoro::Task<QList<AudioStream>> YtDlpClient::audioStreams(QString videoId, CancelSignal::Ptr cancel)
{
    const auto signal = CancelSignal::anyOf(cancel, m_closed);
    QStringList arguments = requestProfile();
    arguments << "--dump-single-json" << "--no-playlist" << "--skip-download" << "--" << watchLink(videoId);
    // Half the usual guard. An answer without a usable stream gives an empty list, not an
    // exception, so the caller must check for that.
    const QByteArray json = co_await YtDlpProgram::run(std::move(arguments), signal, std::chrono::seconds(60));
    co_return audioStreamsFromJson(json);
}

// Sends the stream from `offset` to its end through `onChunk`, in order, one range request at a
// time. `position` counts the bytes that have arrived, so both the next range and a resumed one
// start right after them. The size must be known: with size 0 the loop does not run and nothing is
// sent.
QCoro::Task<> YtDlpClient::bytes(AudioStream stream, qint64 offset, ChunkCallback onChunk, CancelSignal::Ptr cancel)
{
    const auto signal = CancelSignal::anyOf(cancel, m_closed);
    qint64 position = offset;
    int retries = 0;
    while (position < stream.size) {
        // Both ends of an HTTP range are included, hence the -1. If rangeSize were 10, a stream of
        // 25 bytes would be asked for as 0-9, 10-19 and 20-24.
        const qint64 last = std::min(position + rangeSize, stream.size) - 1;
        HttpRequest request;
        request.url = stream.url;
        request.headers = stream.headers;
        request.headers.append({"Range", "bytes=" + QByteArray::number(position) + '-' + QByteArray::number(last)});
        request.cancel = signal;
        const qint64 before = position;
        // Capturing by reference works because this coroutine waits for send(), so `position` and
        // `onChunk` live as long as the request.
        request.onChunk = [&position, &onChunk](const QByteArray &chunk) {
            position += chunk.size();
            onChunk(chunk);
        };
        // C++ allows no co_await inside a catch block, so the handler only notes the break and the
        // pause comes after it.
        bool broken = false;
        try {
            co_await m_http->send(std::move(request));
        } catch (const HttpError &error) {
            // A connection that broke mid-body goes on from the bytes already here, as curl's
            // and yt-dlp's own retries do; the caller's idle and overall limits still hold.
            broken = error.kind == HttpError::Kind::noConnection || error.kind == HttpError::Kind::timedOut;
            // Retries are counted over the whole stream and not reset by a good range: three
            // breaks are resumed, the fourth is thrown. Other HTTP errors are thrown at once.
            if (!broken || retries >= maxStreamRetries)
                throw;
        }
        if (broken) {
            ++retries;
            qCDebug(lcYtDlp) << "stream broke at" << position << "; resuming, try" << retries;
            // The pause grows with each break: 200, 400, then 600 milliseconds. The signal can cut
            // it short.
            const auto pause = streamRetryPause * retries;
            co_await cancellableDelay(pause, signal);
            continue;
        }
        // A reply shorter than its range is fine, as the next request starts where it ended. One
        // with no bytes would repeat the same range forever, so it ends the stream with an error.
        if (position == before)
            throw ApiException(QStringLiteral("the stream sent nothing"));
    }
}
