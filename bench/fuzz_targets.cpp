// The readers of outside data as fuzz targets: each reads one input and says what is wrong with
// its result. Shared by the mutation fuzzer and the coverage-guided one.

#include "core/platform/ffmpeg_runner.h"
#include "core/service_addresses.h"
#include "fuzz_targets.h"

#include "core/api_exception.h"
#include "core/network/api_client.h"
#include "core/ordered_json.h"
#include "services/downloads/download_folder.h"
#include "services/downloads/transfer.h"
#include "services/incoming/incoming_share.h"
#include "services/lyrics/lyrics_service.h"
#include "services/lyrics/lyrics_sync_service.h"
#include "services/lyrics/music_service.h"
#include "services/lyrics/saved_lyric.h"
#include "services/tiktok/media_links.h"
#include "services/tiktok/tiktok_service.h"
#include "services/universal/universal_service.h"
#include "services/youtube/youtube_service.h"
#include "services/youtube/yt_dlp_client.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>

namespace {

// Runs the text through each link reader in turn and reports the first broken result. Finding no
// link is a valid answer, so only what a reader does return is checked.
QString linksTarget(const QByteArray &, const QString &text)
{
    if (const auto link = IncomingShare::extract(text)) {
        // StrictMode makes QUrl reject bad characters instead of repairing them, so a malformed
        // link cannot pass as valid.
        const QUrl url(*link, QUrl::StrictMode);
        if (!link->startsWith(QStringLiteral("https://")) || !url.isValid() || url.host().isEmpty())
            return QStringLiteral("extract gave ") + *link;
    }
    static const QRegularExpression id(QStringLiteral("^[A-Za-z0-9_-]{11}$"));
    if (const auto found = VideoPlatformClient::parseVideoId(text); found && !id.match(*found).hasMatch())
        return QStringLiteral("video id ") + *found;
    try {
        YoutubeService::normalizeUrl(text);
    } catch (const ApiException &) {
        // not a YouTube link: its own message
    }
    // The answer is dropped: for arbitrary text the call only has to return without crashing or
    // throwing.
    TiktokService::isPlatformHost(text);
    const UniversalService universal(ServiceAddresses::current(), nullptr);
    const QString grab = universal.grabUrl(text, QStringLiteral("audio"));
    // The expected host comes from grabbing a fixed plain link, so the check holds for whichever
    // backend is current. Text containing '@', '/' or '#' must stay inside the query and not alter
    // the host.
    if (QUrl(grab).host() != QUrl(universal.grabUrl(QStringLiteral("https://a.test/"), QStringLiteral("audio"))).host())
        return QStringLiteral("grab address leaves the backend: ") + grab;
    return {};
}

// Checks the cleaned name itself first, then that reserving a file under it stays in the download
// folder.
QString namesTarget(const QByteArray &, const QString &text)
{
    const QString safe = DownloadFolder::sanitize(text);
    // The limit counts UTF-8 bytes, not characters: 100 characters of three bytes each make 300
    // and are refused. Rejecting a leading dot also rules out "." and "..".
    if (safe.isEmpty() || safe.startsWith(u'.') || safe.toUtf8().size() > 255)
        return QStringLiteral("sanitize gave ") + safe;
    // No control character, separator or direction control (which would make a name read
    // differently from what it is).
    static const QString directionControls = QStringLiteral("\u061C\u200E\u200F\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069");
    for (const QChar c : safe)
        if (c.category() == QChar::Other_Control || c == u'/' || c == u'\\' || directionControls.contains(c))
            return QStringLiteral("sanitize kept U+%1 in ").arg(c.unicode(), 4, 16, QLatin1Char('0')) + safe;
    // As every caller does: the title made safe, then the extension.
    const QString path = DownloadFolder::reservePath(safe + QStringLiteral(".mp3"));
    const QFileInfo file(path);
    // Removed before the check, so that a failing input leaves no file behind either. QFileInfo
    // still answers below, because the folder and file name are taken from the path alone.
    QFile::remove(path);
    if (file.absolutePath() != DownloadFolder::sonivraDir().absolutePath() || !file.fileName().endsWith(QStringLiteral(".mp3")))
        return QStringLiteral("reserved outside or without its extension: ") + path;
    return {};
}

QString snifferTarget(const QByteArray &input, const QString &text)
{
    // One folder and one file serve every input of the process; Truncate keeps the tail of a
    // longer earlier sample out of a shorter one.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sniffed"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("cannot write the sample");
    file.write(input);
    // Closing flushes QFile's buffer; without it the reader could see a file shorter than the
    // input.
    file.close();
    // A type newly recognised by detectedExtension must be added here too, or it is reported as
    // unknown.
    static const QStringList known{"jpg", "png", "gif", "webp", "wav", "mp3", "mp4", "m4a", "ogg", "flac", "webm", "aac"};
    try {
        const QString ext = DownloadFolder::detectedExtension(path, text);
        if (!known.contains(ext))
            return QStringLiteral("unknown type ") + ext;
    } catch (const ApiException &) {
        // not media: the reader's own answer
    }
    return {};
}

QString transfersTarget(const QByteArray &input, const QString &)
{
    const QJsonDocument doc = QJsonDocument::fromJson(input);
    // Input that is not an array becomes a list of one. Broken JSON gives an empty object, so the
    // reader also meets a record without any fields.
    const QJsonArray list = doc.isArray() ? doc.array() : QJsonArray{doc.object()};
    for (const QJsonValue &element : list) {
        const std::optional<Transfer> t = Transfer::fromJson(element.toObject());
        if (!t)
            continue;
        // Any other state is reported, failed included: a record read from storage must be either
        // finished or ready to be resumed.
        if (t->state != TransferState::done && t->state != TransferState::paused)
            return QStringLiteral("a stored transfer came back as ") + transferStateName(t->state);
        // What is written back reads as the same record.
        const std::optional<Transfer> again = Transfer::fromJson(QJsonDocument::fromJson(t->toJson().toUtf8()).object());
        // Compares the serialized text, so a field that is lost or changed on the second reading
        // shows up.
        if (!again || again->toJson() != t->toJson())
            return QStringLiteral("not stable: ") + t->toJson().left(300);
    }
    return {};
}

QString platformTarget(const QByteArray &input, const QString &)
{
    // Broken JSON turns into an empty object here, while the stream reader and OrderedJson below
    // receive the raw bytes.
    const QJsonObject json = QJsonDocument::fromJson(input).object();
    const VideoInfo video = YtDlpClient::videoFromJson(json);
    YoutubeService::resultOf(video); // rounds the duration
    for (const AudioStream &s : YtDlpClient::audioStreamsFromJson(input))
        if (s.bitrate < 0 || s.size < 0)
            return QStringLiteral("a stream with a negative size or rate");
    if (const auto value = OrderedJson::parse(input)) {
        const QList<UrlCandidate> found = collectUrls(*value);
        for (const UrlCandidate &c : found)
            if (!c.url.startsWith(QStringLiteral("http://")) && !c.url.startsWith(QStringLiteral("https://")))
                return QStringLiteral("collected ") + c.url;
        // Neither result is checked; both calls are there to reach their code with whatever
        // addresses and titles were found.
        pickUrl(found, {QStringLiteral("watermark")}, {}, {QStringLiteral("hd")});
        findTitle(*value);
    }
    return {};
}

QString repliesTarget(const QByteArray &input, const QString &text)
{
    HttpResponse response;
    // Taken from the input, so a kept input replays with the same status. The range is 0 to 599: a
    // hash of 1204 gives 4.
    response.status = int(qHash(input) % 600);
    response.body = input;
    try {
        ApiClient::checked(response);
    } catch (const ApiException &e) {
        // Accepting the reply is fine, but a refusal must carry a message.
        if (e.error.isEmpty())
            return QStringLiteral("a refusal without a message");
    }
    ApiClient::decoded(input);
    // The value is an object or an array, never a scalar: a bare number or broken JSON becomes an
    // empty array.
    const QJsonValue value = QJsonDocument::fromJson(input).isObject() ? QJsonValue(QJsonDocument::fromJson(input).object())
                                                                       : QJsonValue(QJsonDocument::fromJson(input).array());
    // The lyrics readers refuse a reply they cannot use with their own message.
    const auto refusing = [](auto read) {
        // Only ApiException counts as a refusal; any other exception leaves the target.
        try {
            read();
        } catch (const ApiException &) {
        }
    };
    refusing([&] { LyricsService::parseReply(text); });
    refusing([&] { LyricsService::replyText(value); });
    refusing([&] { LyricsService::parseSource(value, text.left(40)); });
    // Both readers get the same value whatever its shape, and each song from either one needs an
    // address.
    for (const GeneratedSong &song : MusicService::sunoSongsOf(value) + MusicService::coverSongsOf(value))
        if (song.url.isEmpty())
            return QStringLiteral("a song without an address");
    if (const auto record = OrderedJson::parse(input)) {
        try {
            SavedLyric::fromJson(*record);
        } catch (const FormatError &) {
            // not a record: the library keeps it aside
        }
    }
    return {};
}

QString lyricsTarget(const QByteArray &input, const QString &text)
{
    const QList<SyncedLine> lines = LyricsSyncService::parseLrc(text);
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].time < 0 || (i > 0 && lines[i].time < lines[i - 1].time) || lines[i].text.contains(u'\n')
            || lines[i].text != lines[i].text.trimmed())
            return QStringLiteral("line %1 out of order or untrimmed").arg(i);
    const QString query = LyricsSyncService::queryFromFileName(text);
    // The input's length supplies the numbers. The third field runs from -50 to 349, so negative
    // values are tried too: 30 bytes give -20 here and 29910 ms in the call below.
    const LyricsMatch match{query, text.left(200), double(input.size() % 400) - 50, text};
    const double score = LyricsSyncService::score(LyricsSyncService::queryWords(text), match, std::chrono::milliseconds(input.size() * 997));
    // isfinite is needed besides the bounds, because NaN compares false with both and would slip
    // through.
    if (!std::isfinite(score) || score < -100 || score > 100)
        return QStringLiteral("score %1").arg(score);
    return {};
}

} // namespace

const std::map<QString, FuzzTarget> &fuzzTargets()
{
    // Built on the first call and never changed afterwards, so callers may keep a pointer to an
    // entry, as the coverage fuzzer does. A new target becomes selectable only once it is listed
    // here.
    static const std::map<QString, FuzzTarget> all{
        {QStringLiteral("links"), linksTarget},       {QStringLiteral("names"), namesTarget},
        {QStringLiteral("sniffer"), snifferTarget},   {QStringLiteral("transfers"), transfersTarget},
        {QStringLiteral("platform"), platformTarget}, {QStringLiteral("replies"), repliesTarget},
        {QStringLiteral("lyrics"), lyricsTarget},
    };
    return all;
}
