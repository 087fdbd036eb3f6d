#include "support/media_fixtures.h"
#include "support/test_files.h"
#include "support/test_server.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>

using namespace std::chrono_literals;

// An application killed in the middle of a download comes back with the transfer paused and its
// part file kept; "Reia" finishes it, and the file is the source's, byte for byte.
class TransferCrashTest : public QObject {
    Q_OBJECT

    // Starts the application process with `arguments` and kills it once its save has reached
    // `progress` and `ready` holds; false when that never came.
    static bool killedAt(const QProcessEnvironment &environment, const QStringList &arguments, double progress,
                         const std::function<bool()> &ready = {})
    {
        QProcess first;
        first.setProcessEnvironment(environment);
        first.start(TestFiles::fromBuild(QStringLiteral(APP_PROCESS)), arguments);
        if (!first.waitForStarted())
            return false;
        double reached = 0;
        QElapsedTimer clock;
        clock.start();
        while (reached < progress || (ready && !ready())) {
            if (clock.elapsed() > 30000 || first.state() == QProcess::NotRunning) {
                qWarning() << first.readAllStandardError();
                return false;
            }
            first.waitForReadyRead(50);
            while (first.canReadLine())
                reached = qMax(reached, first.readLine().trimmed().toDouble());
        }
        ::kill(pid_t(first.processId()), SIGKILL);
        return first.waitForFinished(30000);
    }

    // The environment of an application whose yt-dlp is the stand-in, saving `link` from the
    // media made in `home`.
    static QProcessEnvironment ytDlpEnvironment(const QTemporaryDir &home, const QString &link)
    {
        const QString media = home.filePath(QStringLiteral("media"));
        if (!QDir().mkpath(media)
            || !MediaFixtures::make({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t", "4", "-c:v", "mpeg4",
                                     media + QStringLiteral("/video.mp4")})
            || !MediaFixtures::tone(media + QStringLiteral("/audio.m4a"), 4))
            return {};
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        environment.insert(QStringLiteral("SONIVRA_YT_DLP"), TestFiles::fromBuild(QStringLiteral(FIXTURES "/yt-dlp/fake-yt-dlp")));
        environment.insert(QStringLiteral("FAKE_YTDLP_ARGS"), home.filePath(QStringLiteral("yt-dlp-args")));
        environment.insert(QStringLiteral("FAKE_YTDLP_MEDIA"), media);
        environment.insert(QStringLiteral("FAKE_YTDLP_SITE"), link);
        return environment;
    }

    // A new application process that loads the list and resumes its one transfer: what it printed.
    static QString resumedBy(const QProcessEnvironment &environment, const QStringList &common)
    {
        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(TestFiles::fromBuild(QStringLiteral(APP_PROCESS)), common + QStringList{"resume"});
        if (!second.waitForFinished(120000) || second.exitCode() != 0)
            return QStringLiteral("failed: ") + QString::fromUtf8(second.readAllStandardOutput() + second.readAllStandardError());
        return QString::fromUtf8(second.readAllStandardOutput());
    }

private slots:
    void killedMidDownloadResumes()
    {
        TestServer server;
        QByteArray body(8 * 1024 * 1024, Qt::Uninitialized);
        for (qint64 i = 0; i < body.size(); ++i)
            body[i] = char((i * 11 + i / 4093) & 0xff);
        body.replace(0, 3, "ID3");
        server.bytes(QStringLiteral("/big.mp3"), body, {.contentType = "audio/mpeg", .etag = "\"b1\"", .chunkSize = 64 * 1024, .pause = 15ms});

        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        const QStringList common{home.filePath(QStringLiteral("prefs.sqlite")), TestServer::authorityPath()};

        QVERIFY(killedAt(environment, common + QStringList{"start", server.otherHostUrl(QStringLiteral("/big.mp3"))}, 0.3));
        server.clearReceived();

        const QString out = resumedBy(environment, common);
        QVERIFY2(out.contains(QStringLiteral("state paused\npart present\n")), qPrintable(out));
        const QString path = home.filePath(QStringLiteral("Downloads/Sonivra/big.mp3"));
        QVERIFY2(out.contains(QStringLiteral("final done ") + path), qPrintable(out));

        // It went on from where it stopped, not from the start. (The killed request may be logged
        // late, so look for the resumed one among all.)
        const auto resumedRequest = [&server] {
            for (const auto &r : server.received()) {
                const QString range = r.headers.value(QStringLiteral("range"));
                if (range.startsWith(QStringLiteral("bytes=")) && !range.startsWith(QStringLiteral("bytes=0-")))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(resumedRequest());

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256),
                 QCryptographicHash::hash(body, QCryptographicHash::Sha256));
    }

    // The same through yt-dlp: killed with the application, the stand-in stops writing; "Reia"
    // goes on from its part file and the finished file is the one it merged.
    void killedMidYtDlpSaveResumes()
    {
        QTemporaryDir home;
        const QString link = QStringLiteral("https://video.example/watch/1");
        const QString args = home.filePath(QStringLiteral("yt-dlp-args"));
        QProcessEnvironment environment = ytDlpEnvironment(home, link);
        QVERIFY(!environment.isEmpty());
        environment.insert(QStringLiteral("FAKE_YTDLP_CHUNK"), QStringLiteral("4096"));
        environment.insert(QStringLiteral("FAKE_YTDLP_DELAY"), QStringLiteral("0.02"));
        const QStringList common{home.filePath(QStringLiteral("prefs.sqlite")), TestServer::authorityPath()};

        QVERIFY(killedAt(environment, common + QStringList{"ytdlp", link}, 0.2));
        // The stand-in ends with the application: its part file stops growing.
        const QStringList parts = QDir(home.filePath(QStringLiteral("Downloads/Sonivra"))).entryList({".transfer-*"}, QDir::Dirs | QDir::Hidden);
        QCOMPARE(parts.size(), 1);
        const QString part = home.filePath(QStringLiteral("Downloads/Sonivra/") + parts.first() + QStringLiteral("/media.f137.mp4.part"));
        QTest::qWait(300);
        const qint64 kept = QFileInfo(part).size();
        QVERIFY(kept > 0);
        QTest::qWait(300);
        QCOMPARE(QFileInfo(part).size(), kept);

        environment.insert(QStringLiteral("FAKE_YTDLP_DELAY"), QStringLiteral("0"));
        const QString out = resumedBy(environment, common);
        QVERIFY2(out.contains(QStringLiteral("state paused\n")), qPrintable(out));
        const QString path = home.filePath(QStringLiteral("Downloads/Sonivra/Concert.mp4"));
        QVERIFY2(out.contains(QStringLiteral("final done ") + path), qPrintable(out));
        QVERIFY(TestFiles::readAll(args + QStringLiteral(".resumed")).trimmed().toLongLong() >= kept);
        QCOMPARE(TestFiles::readAll(path), TestFiles::readAll(args + QStringLiteral(".out")));
        QCOMPARE(QDir(home.filePath(QStringLiteral("Downloads/Sonivra"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"Concert.mp4"});
    }

    // Killed while yt-dlp's merge runs: the merger (a child of yt-dlp, which our end does not
    // reach) is ended before the resumed yt-dlp starts, so no two write one file.
    void aMergeLeftRunningIsEndedBeforeTheResume()
    {
        QTemporaryDir home;
        const QString link = QStringLiteral("https://video.example/watch/2");
        const QString args = home.filePath(QStringLiteral("yt-dlp-args"));
        QProcessEnvironment environment = ytDlpEnvironment(home, link);
        QVERIFY(!environment.isEmpty());
        environment.insert(QStringLiteral("FAKE_YTDLP_MODE"), QStringLiteral("slowmerge"));
        const QStringList common{home.filePath(QStringLiteral("prefs.sqlite")), TestServer::authorityPath()};
        const QString mergerFile = args + QStringLiteral(".merger");
        QVERIFY(killedAt(environment, common + QStringList{"ytdlp", link}, 0.5, [&] { return QFileInfo(mergerFile).size() > 0; }));
        const pid_t merger = pid_t(TestFiles::readAll(mergerFile).trimmed().toInt());
        QVERIFY(merger > 0);
        const auto cleanup = qScopeGuard([merger, &home] {
            if (TestFiles::readAll(QStringLiteral("/proc/%1/cmdline").arg(merger)).contains(QFile::encodeName(home.path())))
                ::kill(merger, SIGKILL); // never another process that took its number
        });
        QTest::qWait(200);
        QCOMPARE(::kill(merger, 0), 0); // outlived the application

        environment.remove(QStringLiteral("FAKE_YTDLP_MODE"));
        const QString out = resumedBy(environment, common);
        QCOMPARE(TestFiles::readAll(args + QStringLiteral(".stale")).trimmed(), QByteArray("gone"));
        const QString path = home.filePath(QStringLiteral("Downloads/Sonivra/Concert.mp4"));
        QVERIFY2(out.contains(QStringLiteral("final done ") + path), qPrintable(out));
        QCOMPARE(TestFiles::readAll(path), TestFiles::readAll(args + QStringLiteral(".out")));
    }
};

QTEST_GUILESS_MAIN(TransferCrashTest)
#include "tst_transfer_crash.moc"
