// Feeds every reader of outside data random and mutated inputs and checks that each input ends
// quickly with a well-formed result or the reader's own error:
//   fuzz_readers TARGET|all [INPUTS] [SEED]   prints "TARGET: N inputs, 0 crashes, B broken, slowest S ms"
// Targets: links, names, sniffer, transfers, platform, replies, lyrics. A crash ends the process
// (the sanitizer build names it); a broken result or an input slower than a second ends it with 1.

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

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>

namespace {

// Inputs to start from: one per shape of data the readers meet.
const char *const seeds[] = {
    "[ar:Ana]\n[ti:Mere]\n[offset:+500]\n[00:00.20]Prima\n[00:02.50]A doua [00:30.00]\n[01:02.123]Refren\n",
    "Artist - Song (Official Video) [HD] (2).mp3",
    "https://www.youtube.com/watch?v=dQw4w9WgXcQ&list=PL1&t=5",
    "uite: https://youtu.be/dQw4w9WgXcQ?si=x și https://vm.tiktok.com/ZM1/",
    "https://www.tiktok.com/@a/video/7234567890123456789",
    "../../etc/x\u202Egpj.mp3",
    R"({"id":"1","url":"https://a.test/x.mp3","name":"x.mp3","state":"done","path":"/d/x.mp3","part":null,"remoteId":"r","etag":"\"e\"","kind":"youtube","format":"mp3","bitrate":128,"inputReady":true,"tags":{"title":"T","track":2}})",
    R"({"id":"dQw4w9WgXcQ","title":"T","channel":"C","duration":212.5,"thumbnails":[{"url":"https://i.ytimg.com/a.jpg","width":480}],"formats":[{"format_id":"140","ext":"m4a","acodec":"mp4a.40.2","vcodec":"none","protocol":"https","url":"https://r.test/a","abr":129.4,"filesize":3433245}]})",
    R"({"code":0,"data":{"title":"Dans","play":"https://v.test/nowm.mp4","wmplay":"https://v.test/wm.mp4","music":"https://v.test/m.mp3","images":["https://i.test/1.jpg"]}})",
    R"({"success":true,"result":{"title":"Iarna","lyrics":"Vers\nRefren"},"songs":[{"title":"A","audio_url":"https://s.test/a.mp3"}]})",
    R"({"error":"Prea multe cereri","message":"încearcă mai târziu"})",
    "\xFF\xD8\xFF\xE0JFIF", "ID3\x03\x00", "\x89PNG\r\n\x1a\n", "OggS\x00", "fLaC", "RIFF\x10\x00\x00\x00WAVE", "\x00\x00\x00\x18" "ftypM4A ",
};

const char *const tokens[] = {
    "[", "]", ":", ".", "\n", "\r\n", "[offset:", "+", "-", "0", "9", "59", "60", "99", "[00:00.00]", "99999999999999999999",
    "9223372036854775807", "-9223372036854775808", "(", ")", "- cover", ".mp3", ".m4a", "ăîșțâ", "\xF0\x9F\x8E\xB5", "\\",
    "\xFF", "\xC3", "\0", " ", "\t", "{", "}", "[", "\"", "\":", ",", "null", "true", "1e308", "-0", "\\u0000", "\\ud800",
    "https://", "http://", "www.youtube.com/watch?v=", "youtu.be/", "tiktok.com/", "/", "?", "&", "=", "#", "%00", "%2F",
    "..", "CON", "\u202E", "\u2066", "url", "title", "play", "data", "result", "formats", "ftyp", "ID3", "PK\x03\x04",
};

class Fuzzer {
public:
    explicit Fuzzer(quint64 seed) : m_random(seed) {}

    QByteArray next()
    {
        switch (pick(10)) {
        case 0: return randomBytes(pick(400));
        case 1: case 2: return tokenSoup(pick(80));
        case 3: return repeated();
        default: return mutate(QByteArray(seeds[pick(std::size(seeds))]));
        }
    }
    size_t pick(size_t below) { return below ? std::uniform_int_distribution<size_t>(0, below - 1)(m_random) : 0; }

private:
    QByteArray randomBytes(size_t size)
    {
        QByteArray bytes(qsizetype(size), Qt::Uninitialized);
        for (char &c : bytes)
            c = char(pick(256));
        return bytes;
    }

    QByteArray tokenSoup(size_t count)
    {
        QByteArray text;
        for (size_t i = 0; i < count; ++i)
            text += tokens[pick(std::size(tokens))];
        return text;
    }

    // Much of the same at once: every reader must stay linear.
    QByteArray repeated()
    {
        const QByteArray piece = mutate(QByteArray(seeds[pick(std::size(seeds))]).left(qsizetype(1 + pick(40))));
        return piece.repeated(qsizetype(1 + pick(3000)));
    }

    QByteArray mutate(QByteArray text)
    {
        for (size_t n = 1 + pick(8); n > 0; --n) {
            const qsizetype at = qsizetype(pick(size_t(text.size()) + 1));
            switch (pick(5)) {
            case 0: text.insert(at, tokens[pick(std::size(tokens))]); break;
            case 1: text.remove(at, qsizetype(pick(16))); break;
            case 2: if (at < text.size()) text[at] = char(pick(256)); break;
            case 3: text.insert(at, text.mid(qsizetype(pick(size_t(text.size()) + 1)), qsizetype(pick(64)))); break;
            default: text.insert(at, QByteArray::number(qlonglong(m_random()))); break;
            }
        }
        return text;
    }

    std::mt19937_64 m_random;
};

// A target reads one input and says what is wrong with its result (empty: nothing).
using Target = std::function<QString(const QByteArray &input, const QString &text)>;

QString linksTarget(const QByteArray &, const QString &text)
{
    if (const auto link = IncomingShare::extract(text)) {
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
    TiktokService::isPlatformHost(text);
    const QString grab = UniversalService::grabUrl(text, QStringLiteral("audio"));
    if (QUrl(grab).host() != QUrl(UniversalService::grabUrl(QStringLiteral("https://a.test/"), QStringLiteral("audio"))).host())
        return QStringLiteral("grab address leaves the backend: ") + grab;
    return {};
}

QString namesTarget(const QByteArray &, const QString &text)
{
    const QString safe = DownloadFolder::sanitize(text);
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
    QFile::remove(path);
    if (file.absolutePath() != DownloadFolder::sonivraDir().absolutePath() || !file.fileName().endsWith(QStringLiteral(".mp3")))
        return QStringLiteral("reserved outside or without its extension: ") + path;
    return {};
}

QString snifferTarget(const QByteArray &input, const QString &text)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sniffed"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("cannot write the sample");
    file.write(input);
    file.close();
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
    const QJsonArray list = doc.isArray() ? doc.array() : QJsonArray{doc.object()};
    for (const QJsonValue &element : list) {
        const Transfer::Ptr t = Transfer::fromJson(element.toObject());
        if (!t)
            continue;
        if (t->state != TransferState::done && t->state != TransferState::paused)
            return QStringLiteral("a stored transfer came back as ") + transferStateName(t->state);
        // What is written back reads as the same record.
        const Transfer::Ptr again = Transfer::fromJson(QJsonDocument::fromJson(t->toJson().toUtf8()).object());
        if (!again || again->toJson() != t->toJson())
            return QStringLiteral("not stable: ") + t->toJson().left(300);
    }
    return {};
}

QString platformTarget(const QByteArray &input, const QString &)
{
    const QJsonObject json = QJsonDocument::fromJson(input).object();
    const VideoInfo video = YtDlpClient::videoFromJson(json);
    YoutubeService::_result(video); // rounds the duration
    for (const AudioStream &s : YtDlpClient::audioStreamsFromJson(input))
        if (s.bitrate < 0 || s.size < 0)
            return QStringLiteral("a stream with a negative size or rate");
    if (const auto value = OrderedJson::parse(input)) {
        const QList<UrlCandidate> found = collectUrls(*value);
        for (const UrlCandidate &c : found)
            if (!c.url.startsWith(QStringLiteral("http://")) && !c.url.startsWith(QStringLiteral("https://")))
                return QStringLiteral("collected ") + c.url;
        pickUrl(found, {QStringLiteral("watermark")}, {}, {QStringLiteral("hd")});
        findTitle(*value);
    }
    return {};
}

QString repliesTarget(const QByteArray &input, const QString &text)
{
    HttpResponse response;
    response.status = int(qHash(input) % 600);
    response.body = input;
    try {
        ApiClient::checked(response);
    } catch (const ApiException &e) {
        if (e.error.isEmpty())
            return QStringLiteral("a refusal without a message");
    }
    ApiClient::decoded(input);
    const QJsonValue value = QJsonDocument::fromJson(input).isObject() ? QJsonValue(QJsonDocument::fromJson(input).object())
                                                                       : QJsonValue(QJsonDocument::fromJson(input).array());
    // The lyrics readers refuse a reply they cannot use with their own message.
    const auto refusing = [](auto read) {
        try {
            read();
        } catch (const ApiException &) {
        }
    };
    refusing([&] { LyricsService::_parse(text); });
    refusing([&] { LyricsService::_extractText(value); });
    refusing([&] { LyricsService::_parseSource(value, text.left(40)); });
    for (const GeneratedSong &song : MusicService::_sunoSongs(value) + MusicService::_coverSongs(value))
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
    const LyricsMatch match{query, text.left(200), double(input.size() % 400) - 50, text};
    const double score = LyricsSyncService::score(LyricsSyncService::queryWords(text), match, std::chrono::milliseconds(input.size() * 997));
    if (!std::isfinite(score) || score < -100 || score > 100)
        return QStringLiteral("score %1").arg(score);
    return {};
}

const std::map<QString, Target> &targets()
{
    static const std::map<QString, Target> all{
        {QStringLiteral("links"), linksTarget},       {QStringLiteral("names"), namesTarget},
        {QStringLiteral("sniffer"), snifferTarget},   {QStringLiteral("transfers"), transfersTarget},
        {QStringLiteral("platform"), platformTarget}, {QStringLiteral("replies"), repliesTarget},
        {QStringLiteral("lyrics"), lyricsTarget},
    };
    return all;
}

// Runs one target; the number of broken results.
long run(const QString &name, const Target &target, long inputs, quint64 seed)
{
    Fuzzer fuzzer(seed);
    long broken = 0;
    qint64 slowest = 0;
    QElapsedTimer clock;
    for (long i = 0; i < inputs; ++i) {
        const QByteArray input = fuzzer.next();
        const QString text = (i % 2) ? QString::fromUtf8(input) : QString::fromLatin1(input);
        clock.start();
        QString wrong;
        try {
            wrong = target(input, text);
        } catch (const std::exception &e) {
            wrong = QStringLiteral("threw ") + QString::fromUtf8(e.what());
        }
        const qint64 took = clock.elapsed();
        slowest = std::max(slowest, took);
        if (took > 1000)
            wrong += QStringLiteral(" took %1 ms").arg(took);
        if (!wrong.isEmpty()) {
            ++broken;
            std::fprintf(stderr, "%s: input %ld (seed %llu): %s\n  %s\n", qPrintable(name), i, (unsigned long long)seed,
                         qPrintable(wrong.left(300)), input.toHex().left(400).constData());
        }
    }
    std::printf("%s: %ld inputs, 0 crashes, %ld broken, slowest %lld ms\n", qPrintable(name), inputs, broken, (long long)slowest);
    return broken;
}

} // namespace

int main(int argc, char **argv)
{
    // Reservations make files: in a home of our own, never the user's download folder.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    QCoreApplication app(argc, argv);
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("all");
    const long inputs = argc > 2 ? std::atol(argv[2]) : 100000;
    const quint64 seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    long broken = 0;
    for (const auto &[name, target] : targets())
        if (which == QLatin1String("all") || which == name)
            broken += run(name, target, inputs, seed);
    if (which != QLatin1String("all") && !targets().count(which)) {
        std::fprintf(stderr, "no target %s\n", qPrintable(which));
        return 2;
    }
    return broken ? 1 : 0;
}
