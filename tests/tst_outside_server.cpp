// The transports of a build that cannot hold the tests' HTTPS server (Windows under Wine, where
// TLS is Schannel's) against the same server run beside it: SONIVRA_TEST_SERVER names its port,
// SONIVRA_TEST_AUTHORITY the authority it alone is trusted through.
#include "core/diagnostics.h"
#include "core/network/http_transport.h"
#include "services/downloads/download_folder.h"
#include "services/downloads/download_service.h"
#include "support/async_test.h"
#include "support/test_files.h"
#include "support/test_store.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QTest>

#include <mutex>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

bool underWine()
{
#ifdef Q_OS_WIN
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
#else
    return false;
#endif
}

} // namespace

class OutsideServerTest : public QObject {
    Q_OBJECT
    QString base;

    // A body as streamed through libcurl; nothing when the request fails.
    QByteArray streamed(const QString &path) const
    {
        HttpTransport transport(base);
        QByteArray received;
        std::mutex lock;
        HttpRequest request{.url = path};
        request.onChunk = [&](const QByteArray &chunk) {
            const std::lock_guard held(lock);
            received += chunk;
        };
        const auto outcome = runSync(transport.send(std::move(request)));
        if (!outcome.ok() || outcome.value->status != 200)
            return {};
        const std::lock_guard held(lock);
        return received;
    }

private slots:
    void initTestCase()
    {
        const QString port = qEnvironmentVariable("SONIVRA_TEST_SERVER");
        const QString authority = qEnvironmentVariable("SONIVRA_TEST_AUTHORITY");
        QVERIFY2(!port.isEmpty() && !authority.isEmpty(), "no server beside: run through tests/win32/with-server");
        const QList<QSslCertificate> authorities = QSslCertificate::fromPath(authority);
        QCOMPARE(authorities.size(), 1);
        HttpTransport::trustOnlyForTests(authorities);
        base = QStringLiteral("https://localhost:") + port;
    }

    // A small answer, kept whole (Qt's network stack).
    void anAnswerKeptWhole()
    {
        HttpTransport transport(base);
        const auto answer = runSync(transport.send({.url = QStringLiteral("/ping")}));
        // Wine's certificate chains stop short of a root it does not trust itself, so Qt's
        // Schannel backend never meets the one given here; Windows builds the whole chain.
        if (underWine())
            QEXPECT_FAIL("", "Wine 8 builds no chain to an authority given by the program", Abort);
        QVERIFY2(answer.ok(), qPrintable(answer.errorText()));
        QCOMPARE(answer.value->status, 200);
        QCOMPARE(QJsonDocument::fromJson(answer.value->body).object().value(QStringLiteral("answer")).toString(), QStringLiteral("pong"));
    }

    // A streamed body (libcurl): every byte, in order.
    void aStreamedBody()
    {
        const QByteArray received = streamed(QStringLiteral("/pattern.bin"));
        QCOMPARE(received.size(), 3 * 1024 * 1024);
        QVERIFY(received == TestFiles::pattern(3 * 1024 * 1024));
    }

    // A song saved as the pages save one: into the Sonivra folder under the user's Downloads,
    // named by the platform's rules (no ":" or "?" in a Windows file name), every byte of it.
    void aSongLandsInTheSonivraFolder()
    {
        TestStore store;
        DownloadService service(Preferences::process(), ServiceAddresses::current(), FFmpegRunner::current());
        const QString name = QStringLiteral("Piesa: %1?.mp3").arg(QDateTime::currentMSecsSinceEpoch());
        const auto outcome = runSync(service.save(base + QStringLiteral("/song.mp3"), name, {.format = AudioFormat::mp3}));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText() + Diagnostics::exportJson()));
        QCOMPARE(outcome.value->status, SaveStatus::saved);
        const QFileInfo saved(*outcome.value->path);
        auto gone = qScopeGuard([&] { QFile::remove(saved.filePath()); });
        QCOMPARE(saved.absolutePath(), QFileInfo(DownloadFolder::folderPath()).absoluteFilePath());
#ifdef Q_OS_WIN
        QVERIFY2(saved.absolutePath().endsWith(QStringLiteral("/Downloads/Sonivra")), qPrintable(saved.absolutePath()));
        QVERIFY(!saved.fileName().contains(u':') && !saved.fileName().contains(u'?'));
#endif
        QVERIFY(saved.fileName().endsWith(QStringLiteral(".mp3")));

        QCOMPARE(TestFiles::readAll(saved.filePath()), streamed(QStringLiteral("/song.mp3")));
    }

    // Trusting another authority only, the same server is refused by both.
    void anotherAuthorityIsRefused()
    {
        const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
        QVERIFY(!system.isEmpty());
        HttpTransport::trustOnlyForTests({system.first()});
        auto restore = qScopeGuard([] { HttpTransport::trustOnlyForTests(QSslCertificate::fromPath(qEnvironmentVariable("SONIVRA_TEST_AUTHORITY"))); });
        HttpTransport transport(base);
        QVERIFY(!runSync(transport.send({.url = QStringLiteral("/ping")})).ok());
        HttpRequest streamed{.url = QStringLiteral("/pattern.bin")};
        streamed.onChunk = [](const QByteArray &) {};
        QVERIFY(!runSync(transport.send(std::move(streamed))).ok());
    }
};

QTEST_GUILESS_MAIN(OutsideServerTest)
#include "tst_outside_server.moc"
