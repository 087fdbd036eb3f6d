// Kills the application's download manager at random moments and checks that nothing is lost.
//   kill_runs [KILLS] [SEED]    prints "N kills, N intact, N lost"; ends with 1 when anything was lost
// A queue of every kind of transfer (a direct ranged file, a backend conversion job, a YouTube
// video through the stand-in yt-dlp, a local MP3 conversion) runs in a child process against a
// local HTTPS server while the child also writes the preferences many times a second. The child
// is killed with SIGKILL KILLS times, each time at a random moment, and started again; after each
// kill every transfer stored as done must still have its file intact and the store must read.
// Then the child runs to the end: every transfer done with the source's bytes (or a valid MP3),
// and no ".part" or ".transfer-*" file left in the folder. The list starts with a long history,
// so it is written as its changes (and now and then whole): every record of it must stay.

#include "core/platform/ffmpeg_runner.h"
#include "core/preferences.h"
#include "core/service_addresses.h"
#include "core/network/http_transport.h"
#include "ffmpeg/process_ffmpeg_runner.h"
#include "root/startup.h"
#include "services/downloads/download_service.h"
#include "services/downloads/transfer_list.h"
#include "services/youtube/youtube_pipeline.h"
#include "support/async_test.h"
#include "support/media_fixtures.h"
#include "support/test_files.h"
#include "support/test_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <random>
#include <unistd.h>

namespace {

const QString videoLink = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
// The queue of one round: one transfer of each kind. A round that ends before its kill is
// followed by the next, so every kill lands in work.
QStringList namesFor(int round)
{
    const QString r = QStringLiteral(" r") + QString::number(round);
    return {QStringLiteral("direct") + r + QStringLiteral(".mp3"), QStringLiteral("job") + r + QStringLiteral(".m4a"),
            QStringLiteral("yt") + r + QStringLiteral(".m4a"), QStringLiteral("local") + r + QStringLiteral(".mp3")};
}

// The child: loads the stored queue, adds what is not in it yet, resumes the rest, and writes the
// preferences meanwhile; ends 0 once all four are done.
int child(const QStringList &args)
{
    const QString prefs = args.value(0), authority = args.value(1), backend = args.value(2), direct = args.value(3),
                  local = args.value(4);
    const QStringList names = namesFor(args.value(5).toInt());
    auto store = SqlitePreferences::open(prefs);
    Preferences::setForTests(store.get());
    HttpTransport::trustOnlyForTests(QSslCertificate::fromPath(authority));
    ServiceAddresses::overrideForTests(ServiceAddresses::forBackendHost(backend));
    sonivra_register_ffmpeg_runner(nullptr);
    DownloadService service(Preferences::process(), ServiceAddresses::current(), FFmpegRunner::current());
    useYoutube(service);
    service.limits.pollInterval = std::chrono::milliseconds(100);
    if (!runSync(service.load()).ok())
        return 3;
    const auto named = [&service](const QString &name) -> Transfer::Ptr {
        for (const auto &t : service.tasks())
            if (t->name == name)
                return t;
        return nullptr;
    };
    for (const auto &t : service.tasks())
        if (t->state != TransferState::done)
            Async::spawn(service.resume(t->id));
    const auto add = [&](const QString &name, const QString &link, DownloadService::SaveOptions options) {
        if (!named(name))
            Async::spawn([](DownloadService *s, QString l, QString n, DownloadService::SaveOptions o) -> QCoro::Task<> {
                try {
                    co_await s->save(l, n, o);
                } catch (...) {
                }
            }(&service, link, name, options));
    };
    add(names[0], direct, {});
    add(names[1], backend + QStringLiteral("/app/api/grab?url=https%3A%2F%2Fa.test%2Fv&type=audio"), {});
    add(names[2], videoLink, {.kind = TransferKind::youtube});
    add(names[3], local, {.bitrate = 192, .format = AudioFormat::mp3, .kind = TransferKind::localAudio});

    // Writes of their own, so that some kills land in one.
    int n = 0;
    QTimer writer;
    QObject::connect(&writer, &QTimer::timeout, [&] { store->write(QStringLiteral("killRunsCounter"), QString::number(++n)); });
    writer.start(15);

    for (;;) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        int done = 0;
        for (const QString &name : names) {
            const Transfer::Ptr t = named(name);
            if (t && t->state == TransferState::failed) {
                std::fprintf(stderr, "%s failed: %s\n", qPrintable(name), qPrintable(t->error.value_or(QString())));
                return 1;
            }
            done += t && t->state == TransferState::done;
        }
        if (done == names.size() && service.running() == 0)
            return 0;
    }
}

// The parent's view of the stored list: name → the transfer, or an error text.
struct Stored {
    QString error;
    QList<QJsonObject> transfers;
    int changes = 0; // written as changes since the list was last written whole
};

Stored readStore(const QString &prefs)
{
    Stored stored;
    try {
        auto store = SqlitePreferences::open(prefs);
        TransferList list(*store); // read as the next run reads it
        const auto read = runSync(list.load());
        if (!read.ok())
            stored.error = QStringLiteral("the stored list does not read: ") + read.errorText();
        for (const TransferHandle &t : list.items())
            stored.transfers << QJsonDocument::fromJson(t->toJson().toUtf8()).object();
        stored.changes = int(store->keys(QStringLiteral("transfersV2Changes-")).size());
        const QFileInfo file(prefs);
        if (!file.dir().entryList({file.fileName() + QStringLiteral(".damaged-*")}, QDir::Files).isEmpty())
            stored.error = QStringLiteral("the store was set aside as damaged");
    } catch (const std::exception &e) {
        stored.error = QStringLiteral("the store cannot be opened: ") + QString::fromUtf8(e.what());
    }
    return stored;
}

// Done transfers of earlier days, long enough a list to be written as its changes.
constexpr int historyLength = 2000;
bool seedHistory(const QString &prefs)
{
    QStringList records;
    for (int i = 0; i < historyLength; ++i) {
        Transfer t;
        t.id = QStringLiteral("old-") + QString::number(i);
        t.url = QStringLiteral("https://old.example/") + QString::number(i);
        t.name = QStringLiteral("old %1.mp3").arg(i);
        t.state = TransferState::done;
        t.progress = 1;
        records << t.toJson();
    }
    return SqlitePreferences::open(prefs)->write(QStringLiteral("transfersV2"), u'[' + records.join(u',') + u']');
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "child") {
        Startup::chooseEventLoop();
        QCoreApplication app(argc, argv);
        const int code = child(app.arguments().mid(2));
        // Everything it wrote is on disk; it ends as abruptly as the killed runs, without the
        // exit handlers (the sanitizer's leak check among them, which is not what is measured).
        std::fflush(nullptr);
        ::_exit(code);
    }
    QCoreApplication app(argc, argv);
    const int kills = argc > 1 ? std::atoi(argv[1]) : 20;
    const quint64 seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : quint64(QDateTime::currentMSecsSinceEpoch());
    std::mt19937_64 random(seed);

    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    const QDir folder(home.filePath(QStringLiteral("Downloads/Sonivra")));

    // The sources: bytes for the direct file, the job's file and the YouTube stream, a long
    // enough local file to convert.
    const QString m4a = home.filePath(QStringLiteral("source.m4a"));
    const QString local = home.filePath(QStringLiteral("local.m4a"));
    if (!MediaFixtures::tone(m4a, 200, {"-c:a", "aac", "-b:a", "128k"}) || !MediaFixtures::tone(local, 60, {"-c:a", "aac"}))
        return 2;
    const QByteArray direct = QByteArray("ID3") + TestFiles::pattern(6 * 1024 * 1024);
    const QByteArray job = TestFiles::readAll(m4a);
    const QByteArray stream = TestFiles::readAll(m4a);

    TestServer server;
    const TestServer::Delivery steady{.contentType = "audio/mpeg", .etag = "\"d1\"", .chunkSize = 64 * 1024,
                                      .pause = std::chrono::milliseconds(40)};
    server.bytes(QStringLiteral("/direct.mp3"), direct, steady);
    server.json(QStringLiteral("POST"), QStringLiteral("/app/api/grab/start"), 200, R"({"id":"k1"})");
    server.json(QStringLiteral("GET"), QStringLiteral("/app/api/grab/status"), 200, R"({"state":"done"})");
    server.bytes(QStringLiteral("/app/api/grab/file"), job, {.contentType = "audio/mp4", .etag = "\"j1\"", .chunkSize = 64 * 1024,
                                                               .pause = std::chrono::milliseconds(40)});
    server.bytes(QStringLiteral("/stream"), stream, {.contentType = "audio/mp4", .chunkSize = 64 * 1024,
                                                     .pause = std::chrono::milliseconds(40)});
    // What the stand-in yt-dlp says about the video: one AAC stream on the local server.
    const QJsonObject format{{"format_id", "140"}, {"ext", "m4a"}, {"protocol", "https"}, {"acodec", "mp4a.40.2"},
                             {"vcodec", "none"}, {"abr", 128.0}, {"filesize", double(stream.size())},
                             {"url", server.otherHostUrl(QStringLiteral("/stream?itag=140&lmt=1"))}};
    const QString videoJson = home.filePath(QStringLiteral("video.json"));
    TestFiles::write(videoJson, QJsonDocument(QJsonObject{{"id", "dQw4w9WgXcQ"}, {"title", "Video"}, {"duration", 200},
                                                          {"formats", QJsonArray{format}}})
                                    .toJson());

    const QString prefs = home.filePath(QStringLiteral("prefs.sqlite"));
    if (!seedHistory(prefs))
        return 2;
    const QStringList childArgs{"child", prefs, TestServer::authorityPath(), server.url(), server.otherHostUrl(QStringLiteral("/direct.mp3")), local};
    int round = 1;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SONIVRA_YT_DLP"), TestFiles::fromBuild(QStringLiteral(FIXTURES "/yt-dlp/fake-yt-dlp")));
    environment.insert(QStringLiteral("FAKE_YTDLP_JSON"), videoJson);
    environment.insert(QStringLiteral("FAKE_YTDLP_ARGS"), home.filePath(QStringLiteral("yt-args")));
    environment.insert(QStringLiteral("QT_NO_GLIB"), QStringLiteral("1"));
    const auto startChild = [&](QProcess &process) {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QCoreApplication::applicationFilePath(), childArgs + QStringList{QString::number(round)});
        return process.waitForStarted(10000);
    };

    // What a done transfer's file must be.
    const auto intact = [&](const QJsonObject &t) {
        const QString path = t.value(QStringLiteral("path")).toString();
        const QString name = t.value(QStringLiteral("name")).toString();
        if (name.startsWith(QStringLiteral("local"))) {
            const QJsonObject probe = MediaFixtures::probe(path);
            const double seconds = probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
            return MediaFixtures::streams(path) == QStringList{QStringLiteral("audio")} && std::abs(seconds - 60) < 1;
        }
        const QByteArray expected = name.startsWith(QStringLiteral("direct")) ? direct : name.startsWith(QStringLiteral("job")) ? job : stream;
        return TestFiles::readAll(path) == expected;
    };
    int intactAfterKill = 0;
    int lost = 0;
    QSet<QString> seenDone;
    const auto check = [&](const char *when) {
        const Stored stored = readStore(prefs);
        bool whole = stored.error.isEmpty();
        if (!whole)
            std::fprintf(stderr, "%s: %s\n", when, qPrintable(stored.error));
        QSet<QString> doneNow;
        int history = 0;
        for (const QJsonObject &t : stored.transfers) {
            if (t.value(QStringLiteral("state")).toString() != QLatin1String("done"))
                continue;
            const QString name = t.value(QStringLiteral("name")).toString();
            if (name.startsWith(QStringLiteral("old "))) {
                ++history;
                continue;
            }
            doneNow.insert(name);
            if (!intact(t)) {
                whole = false;
                ++lost;
                std::fprintf(stderr, "%s: %s is done but its file is not intact\n", when, qPrintable(name));
            }
        }
        // Done once is done for ever.
        for (const QString &name : std::as_const(seenDone))
            if (!doneNow.contains(name)) {
                whole = false;
                ++lost;
                std::fprintf(stderr, "%s: %s was done and is no longer\n", when, qPrintable(name));
            }
        seenDone = doneNow;
        if (history != historyLength && stored.error.isEmpty()) {
            whole = false;
            ++lost;
            std::fprintf(stderr, "%s: %d of the %d earlier transfers are left\n", when, history, historyLength);
        }
        if (!stored.error.isEmpty())
            ++lost;
        return whole;
    };

    for (int k = 0; k < kills;) {
        QProcess process;
        if (!startChild(process))
            return 2;
        const int wait = int(std::uniform_int_distribution<int>(100, 2500)(random));
        if (process.waitForFinished(wait)) {
            if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
                std::fprintf(stderr, "round %d ended with %d\n", round, process.exitCode());
                ++lost;
                break;
            }
            check("after a round");
            ++round; // its work is done: the next kill lands in the next round's
            continue;
        }
        ++k;
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(10000);
        intactAfterKill += check("after a kill");
        // Where each transfer was when it happened.
        QStringList states;
        const Stored now = readStore(prefs);
        for (const QJsonObject &t : now.transfers) {
            if (t.value(QStringLiteral("name")).toString().startsWith(QStringLiteral("old ")))
                continue;
            const QString part = t.value(QStringLiteral("part")).toString();
            states << t.value(QStringLiteral("name")).toString() + u'=' + t.value(QStringLiteral("state")).toString()
                    + (part.isEmpty() ? QString() : QStringLiteral("(%1 KiB)").arg(QFileInfo(part).size() / 1024));
        }
        std::fprintf(stderr, "kill %d after %d ms (%d changes on the whole list): %s\n", k, wait, now.changes, qPrintable(states.join(u' ')));
    }

    QProcess last;
    if (!startChild(last))
        return 2;
    const bool finished = last.waitForFinished(300000) && last.exitStatus() == QProcess::NormalExit && last.exitCode() == 0;
    if (!finished) {
        std::fprintf(stderr, "the last run did not end with everything done (%d)\n", last.exitCode());
        last.kill();
        last.waitForFinished();
        ++lost;
    }
    check("at the end");
    QStringList all;
    for (int r = 1; r <= round; ++r)
        all += namesFor(r);
    for (const QString &name : std::as_const(all))
        if (!seenDone.contains(name)) {
            std::fprintf(stderr, "%s never finished\n", qPrintable(name));
            ++lost;
        }
    const QStringList orphans = folder.entryList({QStringLiteral(".transfer-*"), QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
    if (!orphans.isEmpty()) {
        std::fprintf(stderr, "left behind: %s\n", qPrintable(orphans.join(QStringLiteral(", "))));
        lost += int(orphans.size());
    }
    std::printf("%d kills, %d intact, %d lost (%d rounds of 4 transfers, seed %llu)\n", kills, intactAfterKill, lost, round,
                (unsigned long long)seed);
    return lost ? 1 : 0;
}
