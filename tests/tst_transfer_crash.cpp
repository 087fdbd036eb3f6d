#include "support/test_files.h"
#include "support/test_server.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace std::chrono_literals;

// An application killed in the middle of a download comes back with the transfer paused and its
// part file kept; "Reia" finishes it, and the file is the source's, byte for byte.
class TransferCrashTest : public QObject {
    Q_OBJECT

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

        QProcess first;
        first.setProcessEnvironment(environment);
        first.start(TestFiles::fromBuild(QStringLiteral(APP_PROCESS)), common + QStringList{"start", server.otherHostUrl(QStringLiteral("/big.mp3"))});
        QVERIFY(first.waitForStarted());
        double progress = 0;
        while (progress < 0.3) {
            QVERIFY2(first.waitForReadyRead(30000), first.readAllStandardError().constData());
            while (first.canReadLine())
                progress = qMax(progress, first.readLine().trimmed().toDouble());
        }
        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished(30000));
        server.clearReceived();

        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(TestFiles::fromBuild(QStringLiteral(APP_PROCESS)), common + QStringList{"resume"});
        QVERIFY(second.waitForFinished(120000));
        const QString out = QString::fromUtf8(second.readAllStandardOutput());
        QVERIFY2(second.exitCode() == 0, qPrintable(out + QString::fromUtf8(second.readAllStandardError())));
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
};

QTEST_GUILESS_MAIN(TransferCrashTest)
#include "tst_transfer_crash.moc"
