/*
 * Checks the layer that talks to yt-dlp, in three ways. Parsers are fed JSON or output lines
 * directly, argument lists are built and inspected without running anything, and whole runs start
 * a fake yt-dlp as a child process. The fake is steered by environment variables and leaves its
 * arguments, its process number and its child's number in files next to argsFile, which the tests
 * read after the run. The process tests insist that a run which times out, is cancelled, goes
 * silent or writes too much ends with an error, and the time-out and cancel cases also look for
 * processes left behind.
 */
#include "services/youtube/yt_dlp_client.h"
#include "services/ytdlp/yt_dlp_failure.h"
#include "services/ytdlp/yt_dlp_media.h"
#include "services/ytdlp/yt_dlp_pipeline.h"
#include "services/ytdlp/yt_dlp_program.h"
#include "support/async_test.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <signal.h>

using namespace std::chrono_literals;

class YtDlpClientTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Also the stem of two more files the fake writes: ".pid" with its own process number and
    // ".child" with that of the process it spawns.
    QString argsFile;

    // Gives an empty list when the file cannot be opened, so take last() or at() only after a run
    // that has written it.
    QStringList argumentsSeen() const
    {
        QFile f(argsFile);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts) : QStringList();
    }

    // Alive and not a zombie (an orphan's reaper may be slow, or absent in a container).
    static bool running(int pid)
    {
        // Relies on Linux's /proc; a process that is gone has no stat file and counts as not
        // running.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        // The line reads "number (name) state ...", and the name may itself hold blanks or
        // parentheses. For "12 (a) b) Z 1" the last parenthesis is the one after b, and two
        // characters further on is the state, Z.
        const qsizetype close = line.lastIndexOf(')');
        return close > 0 && line.mid(close + 2, 1) != "Z";
    }

private slots:
    void initTestCase()
    {
        argsFile = dir.filePath(QStringLiteral("args"));
        qputenv("SONIVRA_YT_DLP", TestFiles::fromBuild(QStringLiteral(FIXTURES "/yt-dlp/fake-yt-dlp")).toUtf8());
        qputenv("FAKE_YTDLP_JSON", TestFiles::fromBuild(QStringLiteral(FIXTURES "/yt-dlp/video.json")).toUtf8());
        qputenv("FAKE_YTDLP_ARGS", argsFile.toLocal8Bit());
    }
    // Runs before every test and data row, so a mode such as "flood" or "spawn" ends with the test
    // that set it. Other variables are left as they are.
    void init() { qputenv("FAKE_YTDLP_MODE", ""); }

    void parseVideoId_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("id"); // empty: none
        QTest::newRow("bare id with blanks") << "  dQw4w9WgXcQ " << "dQw4w9WgXcQ";
        QTest::newRow("watch link") << "https://www.youtube.com/watch?feature=x&v=dQw4w9WgXcQ&t=3" << "dQw4w9WgXcQ";
        QTest::newRow("short link") << "https://youtu.be/dQw4w9WgXcQ?si=abc" << "dQw4w9WgXcQ";
        QTest::newRow("shorts") << "https://youtube.com/shorts/dQw4w9WgXcQ" << "dQw4w9WgXcQ";
        // Eleven of the twelve characters would look like an ID; the text has to be refused, not
        // shortened.
        QTest::newRow("twelve characters is no id") << "dQw4w9WgXcQQ" << "";
        QTest::newRow("text") << "never gonna give you up" << "";
    }

    void parseVideoId()
    {
        QFETCH(QString, text);
        QFETCH(QString, id);
        // Qt treats a null string and an empty one as equal, so "no ID" matches the empty column.
        QCOMPARE(VideoPlatformClient::parseVideoId(text).value_or(QString()), id);
    }

    void manifestMapsAudioOnlyStreams()
    {
        YtDlpClient client;
        const auto outcome = runSync(client.audioStreams(QStringLiteral("dQw4w9WgXcQ"), nullptr));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        const QStringList args = argumentsSeen();
        for (const char *expected : {"--dump-single-json", "--no-playlist", "--skip-download", "--ignore-config"})
            QVERIFY2(args.contains(QLatin1String(expected)), expected);
        // Joined with blanks to show that the value directly follows its option, which contains()
        // on the list could not tell.
        QVERIFY(args.join(u' ').contains(QStringLiteral("--extractor-args youtube:lang=en;")));
        QCOMPARE(args.last(), QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"));
        QCOMPARE(args.at(args.size() - 2), QStringLiteral("--")); // the address can never pass for an option

        const QList<AudioStream> streams = *outcome.value;
        QCOMPARE(streams.size(), 4); // no storyboard, no HLS, no video
        QCOMPARE(streams[0].tag, 139);
        // The tag is the leading number of the format ID. Two streams here share 140, this one and
        // the "140-drc" one after it, so a tag alone does not identify a stream.
        QCOMPARE(streams[1].tag, 140);
        QCOMPARE(streams[1].container, QStringLiteral("mp4"));
        QCOMPARE(streams[1].bitrate, qint64(129502));
        QCOMPARE(streams[1].size, qint64(3433514));
        // The address keeps its query, and the request headers listed for the format travel with
        // the stream.
        QVERIFY(streams[1].url.contains(QStringLiteral("lmt=1700000000000000")));
        QVERIFY(streams[1].headers.contains(qMakePair(QByteArray("Accept-Language"), QByteArray("en-us,en;q=0.5"))));
        QCOMPARE(streams[2].tag, 140); // "140-drc"
        QCOMPARE(streams[2].size, qint64(0)); // only an estimate: no size
        QCOMPARE(streams[3].container, QStringLiteral("webm"));
    }

    void countsThatAreNotCounts_data()
    {
        // Both inputs are raw JSON text, so a row can hold a quoted string or null as easily as a
        // number.
        QTest::addColumn<QByteArray>("abr");
        QTest::addColumn<QByteArray>("filesize");
        QTest::addColumn<qint64>("bitrate");
        QTest::addColumn<qint64>("size");
        // The JSON gives the bitrate in thousands and the stream holds single units: 128.5 becomes
        // 128500. The size is taken as it is.
        QTest::newRow("plain") << QByteArray("128.5") << QByteArray("1000") << qint64(128500) << qint64(1000);
        QTest::newRow("negative") << QByteArray("-128") << QByteArray("-5") << qint64(0) << qint64(0);
        // Both are valid doubles but far above the largest qint64, about 9.2e18. C++ leaves such a
        // conversion undefined, so the range has to be checked before converting.
        QTest::newRow("beyond any integer") << QByteArray("1e300") << QByteArray("1e308") << qint64(0) << qint64(0);
        QTest::newRow("not numbers") << QByteArray("\"fast\"") << QByteArray("null") << qint64(0) << qint64(0);
    }

    // Numbers the platform's JSON may hold become no size rather than a negative or undefined one.
    void countsThatAreNotCounts()
    {
        QFETCH(QByteArray, abr);
        QFETCH(QByteArray, filesize);
        const QByteArray json = R"({"formats":[{"format_id":"140","ext":"m4a","acodec":"mp4a.40.2","vcodec":"none",)"
                                R"("protocol":"https","url":"https://r.test/a","abr":)" + abr + R"(,"filesize":)" + filesize + "}]}";
        const QList<AudioStream> streams = YtDlpClient::audioStreamsFromJson(json);
        // A bad count costs the stream only that number; the stream itself is still listed.
        QCOMPARE(streams.size(), 1);
        QTEST(streams[0].bitrate, "bitrate");
        QTEST(streams[0].size, "size");
    }

    void aDurationBeyondAnyCountIsNone()
    {
        // Too large, negative and not a number: each gives no duration at all, not zero. The text
        // is also the failure message, so a failing case names itself.
        for (const char *duration : {"1e300", "-3", "\"long\""})
            QVERIFY2(!YtDlpClient::videoFromJson(QJsonDocument::fromJson(QByteArray(R"({"id":"dQw4w9WgXcQ","duration":)") + duration + "}").object())
                          .durationSeconds, duration);
        // A normal duration keeps its fraction.
        QCOMPARE(YtDlpClient::videoFromJson(QJsonDocument::fromJson(R"({"id":"dQw4w9WgXcQ","duration":212.5})").object()).durationSeconds,
                 std::optional<double>(212.5));
    }

    // Whether the video a save would take plays everywhere: H.264 with AAC, from the codecs of
    // the format yt-dlp chose.
    void codecsThatPlay_data()
    {
        QTest::addColumn<QByteArray>("codecs"); // JSON members (single quotes for double)
        QTest::addColumn<bool>("everywhere");
        QTest::newRow("H.264 and AAC, as YouTube names them") << QByteArray("'vcodec':'avc1.64001F','acodec':'mp4a.40.2'") << true;
        QTest::newRow("H.264 and AAC, as other sites do") << QByteArray("'vcodec':'h264','acodec':'aac'") << true;
        // "none" means there is no such track, so it cannot stand in the way of playing; the
        // sound-only row further down rests on the same rule for the picture.
        QTest::newRow("H.264 without sound") << QByteArray("'vcodec':'avc1.4d401f','acodec':'none'") << true;
        QTest::newRow("AV1 with Opus") << QByteArray("'vcodec':'av01.0.08M.08','acodec':'opus'") << false;
        QTest::newRow("VP9 with AAC") << QByteArray("'vcodec':'vp09.00.40.08','acodec':'mp4a.40.2'") << false;
        QTest::newRow("H.264 with Opus") << QByteArray("'vcodec':'avc1.64001F','acodec':'opus'") << false;
        // Opus counts against a video but not here, as there is no picture to go with it.
        QTest::newRow("sound only") << QByteArray("'vcodec':'none','acodec':'opus'") << true;
        // Missing codecs are not held against the video: only a codec that is named and does not
        // fit gives false.
        QTest::newRow("nothing said") << QByteArray() << true;
    }

    void codecsThatPlay()
    {
        QFETCH(QByteArray, codecs);
        QFETCH(bool, everywhere);
        // The comma is added only together with codecs; a trailing one would make the JSON invalid
        // and the "nothing said" row would test the wrong thing.
        const QByteArray object = "{'_type':'video','id':'x','title':'T'" + (codecs.isEmpty() ? QByteArray() : "," + codecs) + "}";
        const auto found = YtDlpMedia::descriptionFromJson(QJsonDocument::fromJson(QByteArray(object).replace('\'', '"')).object());
        // Ends the test here if nothing was found, before the result is dereferenced below.
        QVERIFY(found);
        QCOMPARE(found->playsEverywhere, everywhere);
        // A save's choice puts H.264 with AAC first; anything else only after.
        const QStringList choice = YtDlpMedia::videoChoice();
        // yt-dlp tries the alternatives of a format choice from left to right, so what the value
        // starts with is what it prefers. The pattern accepts both spellings used in the rows
        // above, avc and h264.
        QVERIFY(choice.at(choice.indexOf(QStringLiteral("-f")) + 1).startsWith(QStringLiteral("bv*[vcodec~='^(avc|h264)']")));
    }

    void thumbnailsFromTheMetadata_data()
    {
        QTest::addColumn<QByteArray>("thumbnails"); // JSON members added to a video's (single quotes for double)
        QTest::addColumn<QString>("high");
        QTest::addColumn<QString>("medium");
        const QString id = QStringLiteral("dQw4w9WgXcQ");
        // 336 is too narrow for the high picture, so 480 is taken; 168 is too narrow for the
        // medium one, so 336 is. The 1280 picture is passed over both times because a smaller one
        // will do.
        QTest::newRow("sizes given: the smallest that is big enough")
            << QByteArray("'thumbnails':[{'url':'https://t/168.jpg','width':168},{'url':'https://t/336.jpg','width':336},"
                          "{'url':'https://t/480.jpg','width':480},{'url':'https://t/1280.jpg','width':1280}]")
            << "https://t/480.jpg" << "https://t/336.jpg";
        // The widest comes first in this list, so taking the last entry, as is right when no
        // widths are given, would fail here.
        QTest::newRow("all too small: the widest")
            << QByteArray("'thumbnails':[{'url':'https://t/246.jpg','width':246},{'url':'https://t/120.jpg','width':120}]")
            << "https://t/246.jpg" << "https://t/246.jpg";
        QTest::newRow("no sizes: the last, which is the best")
            << QByteArray("'thumbnails':[{'url':'https://t/a.jpg'},{'url':'https://t/b.webp'}]") << "https://t/b.webp"
            << "https://t/b.webp";
        QTest::newRow("one thumbnail") << QByteArray("'thumbnail':'https://t/max.webp'") << "https://t/max.webp"
                                       << "https://t/max.webp";
        // The refused address is treated as if it were absent, and both pictures fall back to
        // addresses built from the video ID.
        QTest::newRow("plain http is not taken") << QByteArray("'thumbnail':'http://t/max.jpg'")
                                                 << "https://i.ytimg.com/vi/" + id + "/hqdefault.jpg"
                                                 << "https://i.ytimg.com/vi/" + id + "/mqdefault.jpg";
        QTest::newRow("none: the platform's own addresses") << QByteArray() << "https://i.ytimg.com/vi/" + id + "/hqdefault.jpg"
                                                            << "https://i.ytimg.com/vi/" + id + "/mqdefault.jpg";
    }

    void thumbnailsFromTheMetadata()
    {
        QFETCH(QByteArray, thumbnails);
        QByteArray json = "{'id':'dQw4w9WgXcQ','title':'T'";
        if (!thumbnails.isEmpty())
            json += ',' + thumbnails;
        json += '}';
        json.replace('\'', '"'); // written with single quotes above
        const VideoInfo v = YtDlpClient::videoFromJson(QJsonDocument::fromJson(json).object());
        QTEST(v.thumbnailHigh, "high");
        QTEST(v.thumbnailMedium, "medium");
    }

    // What the second road reads of yt-dlp's output: lines as yt-dlp 2023.03 printed them for our
    // progress template, and what they are taken for.
    void readsYtDlpsLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reading"); // downloaded/total/speed/eta, "-" for none; files; or the error
        using L = YtDlpPipeline::Line;
        QTest::newRow("progress") << "[sonivra] 15360 59002 13807224.483497642 0" << int(L::progress) << "15360/59002/13807224/0";
        QTest::newRow("nothing known yet") << "[sonivra] 1024 59002 NA NA" << int(L::progress) << "1024/59002/-/-";
        // The total may come as a float in exponent form; 1.5e6 has to be read as 1500000, not as
        // 1 or as unknown.
        QTest::newRow("an estimate") << "[sonivra] 2048 1.5e6 NA 12" << int(L::progress) << "2048/1500000/-/12";
        QTest::newRow("no total") << "[sonivra] 2048 NA 100.5 NA" << int(L::progress) << "2048/-/100/-";
        // With fields missing the line is not taken for progress at all, rather than for progress
        // with gaps.
        QTest::newRow("cut short") << "[sonivra] 2048" << int(L::other) << "";
        QTest::newRow("one file") << "[info] clip: Downloading 1 format(s): mp4" << int(L::plan) << "1";
        // Files are counted from the format list at the end, where a plus joins the parts:
        // "137+140" is two files even though the line says "1 format(s)".
        QTest::newRow("picture and sound") << "[info] dQw4w9WgXcQ: Downloading 1 format(s): 137+140" << int(L::plan) << "2";
        QTest::newRow("a file begins") << "[download] Destination: /s/media.f137.mp4" << int(L::newFile) << "";
        // No Destination line appears for a file that exists already, so this wording has to
        // announce it instead.
        QTest::newRow("a file already here") << "[download] /s/media.mp3 has already been downloaded" << int(L::newFile) << "";
        QTest::newRow("merging") << "[Merger] Merging formats into \"/s/media.mp4\"" << int(L::processing) << "";
        // It says "Destination:" like a download does, but the tag in front decides: this is work
        // on a file already fetched.
        QTest::newRow("extracting") << "[ExtractAudio] Destination: /s/media.mp3" << int(L::processing) << "";
        // Only the "ERROR: " prefix is cut; the rest is kept as the error's text.
        QTest::newRow("an error") << "ERROR: [generic] None: Unable to download webpage: HTTP Error 404" << int(L::error)
                                  << "[generic] None: Unable to download webpage: HTTP Error 404";
        QTest::newRow("anything else") << "Deleting original file /s/media.mp4 (pass -k to keep)" << int(L::other) << "";
    }

    void readsYtDlpsLines()
    {
        QFETCH(QString, line);
        QFETCH(int, kind);
        const YtDlpPipeline::Line read = YtDlpPipeline::read(line);
        QCOMPARE(int(read.kind), kind);
        // Cuts the decimals, so a speed of 13807224.48 is shown as 13807224 and 100.5 as 100. A
        // value yt-dlp gave as NA shows as a dash.
        const auto shown = [](const auto &value) { return value ? QString::number(qint64(*value)) : QStringLiteral("-"); };
        // Only these three kinds carry something to compare. For the others the kind alone is
        // checked and the "reading" column goes unused.
        if (read.kind == YtDlpPipeline::Line::progress)
            QTEST(QString::number(read.downloaded) + u'/' + shown(read.total) + u'/' + shown(read.speed) + u'/' + shown(read.eta), "reading");
        else if (read.kind == YtDlpPipeline::Line::plan)
            QTEST(QString::number(read.files), "reading");
        else if (read.kind == YtDlpPipeline::Line::error)
            QTEST(read.text, "reading");
    }

    // The link is yt-dlp's one argument after "--", whatever it looks like; the page's title is
    // never part of a path.
    void theSecondRoadsArguments()
    {
        Transfer t;
        t.id = QStringLiteral("42");
        t.part = QStringLiteral("/home/ana/Downloads/Sonivra/.transfer-42.part");
        // Link and name are both picked to do harm if misread: the link contains what looks like
        // an option, the name a shell command.
        t.url = QStringLiteral("https://site.test/v?a=1&b=--exec=rm");
        t.name = QStringLiteral("$(rm -rf ~).mp4");
        const QString staging = YtDlpPipeline::stagingOf(t);
        // The staging folder takes the part file's path with another ending, so it sits beside the
        // part file and differs for each transfer.
        QCOMPARE(staging, QStringLiteral("/home/ana/Downloads/Sonivra/.transfer-42.yt-dlp"));
        const QStringList video = YtDlpPipeline::arguments(t, staging);
        QCOMPARE(video.mid(video.size() - 2), (QStringList{"--", t.url}));
        // A second "--" would mean that something else had been placed among the addresses.
        QCOMPARE(video.count(QStringLiteral("--")), 1);
        QVERIFY(!video.join(u' ').contains(QStringLiteral("rm -rf")));
        // The output name is a fixed template, which keeps the title out of it; yt-dlp fills in
        // only the extension.
        QCOMPARE(video.at(video.indexOf(QStringLiteral("-o")) + 1), QStringLiteral("media.%(ext)s"));
        QVERIFY(video.contains(QStringLiteral("--merge-output-format")) && !video.contains(QStringLiteral("-x")));
        // Setting an audio format turns the same transfer from a video save into sound extraction,
        // with the bitrate of 192 passed on as 192K.
        t.format = AudioFormat::mp3;
        t.bitrate = 192;
        QVERIFY(YtDlpPipeline::arguments(t, staging).join(u' ').contains(QStringLiteral("-x --audio-format mp3 --audio-quality 192K")));
    }

    // The browser's cookies go with every run that reads a site (the YouTube page's, the second
    // road's look and save), exactly when the user chose a browser; never with a look at the
    // program itself.
    void cookiesFromTheBrowser_data()
    {
        QTest::addColumn<QString>("browser");
        QTest::newRow("none chosen") << QString();
        QTest::newRow("firefox") << "firefox";
        QTest::newRow("brave") << "brave";
    }

    void cookiesFromTheBrowser()
    {
        QFETCH(QString, browser);
        YtDlpProgram::useCookiesFrom(browser);
        // The browser choice is shared by the whole process, and a failed check returns early; the
        // guard clears it on every way out.
        const auto reset = qScopeGuard([] { YtDlpProgram::useCookiesFrom(QString()); });
        const QStringList expected = browser.isEmpty() ? QStringList() : QStringList{"--cookies-from-browser", browser};
        // Gives the option together with the argument after it, or an empty list, so one
        // comparison covers both the presence of the option and its value.
        const auto cookiesIn = [](const QStringList &arguments) {
            const qsizetype at = arguments.indexOf(QStringLiteral("--cookies-from-browser"));
            return at < 0 ? QStringList() : arguments.mid(at, 2);
        };

        YtDlpClient client;
        QVERIFY(runSync(client.video(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"), nullptr)).ok());
        QCOMPARE(cookiesIn(argumentsSeen()), expected);
        // After "--" yt-dlp would take the option for an address. With no browser chosen the right
        // side is -1, and the check only asks that "--" is there.
        QVERIFY(argumentsSeen().indexOf(QStringLiteral("--")) > argumentsSeen().indexOf(QStringLiteral("--cookies-from-browser")));
        qputenv("FAKE_YTDLP_SITE", "https://site.test/v");
        // The result is not looked at; the run matters only for the arguments it records.
        runSync(YtDlpMedia::describe(QStringLiteral("https://site.test/v")));
        QCOMPARE(cookiesIn(argumentsSeen()), expected);

        Transfer t;
        t.id = QStringLiteral("7");
        t.part = QStringLiteral("/tmp/.transfer-7.part");
        t.url = QStringLiteral("https://site.test/v");
        // Only builds the list, without running the program, so the check is on the returned
        // arguments and not on the recorded ones.
        const QStringList save = YtDlpPipeline::arguments(t, YtDlpPipeline::stagingOf(t));
        QCOMPARE(cookiesIn(save), expected);
        QCOMPARE(save.mid(save.size() - 2), (QStringList{"--", t.url})); // still the link's own place

        QVERIFY(runSync(YtDlpProgram::inspect()).ok());
        // The runs before this one recorded cookies whenever a browser was chosen, so an empty
        // answer has to come from the inspection's own arguments.
        QCOMPARE(cookiesIn(argumentsSeen()), QStringList());
    }

    void failingAndHangingYtDlp()
    {
        qputenv("FAKE_YTDLP_MODE", "fail");
        YtDlpClient client;
        const auto failed = runSync(client.audioStreams(QStringLiteral("dQw4w9WgXcQ"), nullptr));
        QVERIFY(!failed.ok());
        QCOMPARE(failed.errorText(), YtDlpFailure::sentence(YtDlpFailure::Kind::privateVideo)); // yt-dlp's reason, in Romanian

        qputenv("FAKE_YTDLP_MODE", "hang");
        // Removed first, so that the number read below belongs to this run.
        QFile::remove(argsFile + QStringLiteral(".pid"));
        const auto hung = runSync(YtDlpProgram::run({"--version"}, nullptr, 500ms));
        QVERIFY(!hung.ok());
        QFile pidFile(argsFile + QStringLiteral(".pid"));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const int pid = pidFile.readAll().trimmed().toInt();
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid, 0), -1); // gone, not left running

        auto cancel = CancelSignal::make();
        // Fires long before the 60 s limit, so the error must come from the cancellation, and its
        // text is the reason given here.
        QTimer::singleShot(200, [cancel] { cancel->cancel(QStringLiteral("paused")); });
        QCOMPARE(runSync(YtDlpProgram::run({"--version"}, cancel, 60s)).errorText(), QStringLiteral("paused"));

        // A time-out and a cancellation end the program's own children too.
        qputenv("FAKE_YTDLP_MODE", "spawn");
        // One round ends by the 300 ms time limit, the other by a cancel after 300 ms with the
        // limit far away. Both must take the spawned child down as well.
        for (const bool cancelled : {false, true}) {
            QFile::remove(argsFile + QStringLiteral(".child"));
            auto stop = CancelSignal::make();
            if (cancelled)
                QTimer::singleShot(300, [stop] { stop->cancel(QStringLiteral("paused")); });
            QVERIFY(!runSync(YtDlpProgram::run({"--version"}, stop, cancelled ? 60s : 300ms)).ok());
            QFile childFile(argsFile + QStringLiteral(".child"));
            QVERIFY(childFile.open(QIODevice::ReadOnly));
            const int child = childFile.readAll().trimmed().toInt();
            QVERIFY(child > 0);
            // Polled, because the child is not ours to reap and may linger for a moment. kill()
            // with signal 0 would still find it as a zombie, which is why running() is asked.
            QTRY_VERIFY(!running(child));
        }

        // Silent for longer than allowed, or saying too much: ended, and said why.
        qputenv("FAKE_YTDLP_MODE", "hang");
        // The total limit is 60 s, so only the shorter limit on silence can end this run in time.
        // The empty braces stand for no line callback.
        QCOMPARE(runSync(YtDlpProgram::run({"--version"}, nullptr, 60s, {}, {.silence = 300ms})).errorText(),
                 QStringLiteral("yt-dlp went silent"));
        qputenv("FAKE_YTDLP_MODE", "flood");
        // The output limit has to hold both with and without a line callback.
        for (const bool lines : {false, true}) {
            std::function<void(const QString &)> onLine;
            qsizetype longest = 0;
            if (lines)
                onLine = [&longest](const QString &line) { longest = std::max(longest, line.size()); };
            QCOMPARE(runSync(YtDlpProgram::run({"--version"}, nullptr, 60s, onLine, {.maxOutputBytes = 3 * 1024 * 1024})).errorText(),
                     QStringLiteral("yt-dlp wrote too much"));
            // A line has to stay within the limit too, so text without line breaks cannot pile up
            // unseen. Without a callback the length stays 0 and this says nothing.
            QVERIFY(longest <= 3 * 1024 * 1024);
        }

        qputenv("SONIVRA_YT_DLP", dir.filePath(QStringLiteral("missing")).toLocal8Bit());
        // A program that cannot be started must come back as a failed result, not as a crash or a
        // wait without end.
        QVERIFY(!runSync(YtDlpProgram::run({"--version"}, nullptr, 5s)).ok());
        // init() resets only the mode, so the path to the fake is put back here.
        qputenv("SONIVRA_YT_DLP", TestFiles::fromBuild(QStringLiteral(FIXTURES "/yt-dlp/fake-yt-dlp")).toUtf8());
    }
};

// Runs with a QCoreApplication, which gives the timers and child processes an event loop without
// needing a display.
QTEST_GUILESS_MAIN(YtDlpClientTest)
#include "tst_yt_dlp_client.moc"
