// "Instalează yt-dlp actual" against the local HTTPS server, which serves a stand-in release
// signed by the tests' own key: a good release installs and is the one used; every broken
// release, signature or address installs nothing and says why.

#include "core/api_exception.h"
#include "core/service_addresses.h"
#include "services/ytdlp/yt_dlp_installer.h"
#include "services/ytdlp/yt_dlp_program.h"
#include "support/async_test.h"
#include "support/test_files.h"
#include "support/test_server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString fixture(const QString &name)
{
    return TestFiles::fromBuild(QStringLiteral(FIXTURES "/yt-dlp-release/") + name);
}

const QString failed = QStringLiteral("Instalarea yt-dlp a eșuat: ");

} // namespace

class YtDlpInstallerTest : public QObject {
    Q_OBJECT

    QTemporaryDir data;

    // Everything in the folder the release goes to, hidden entries too.
    static QStringList installFolder()
    {
        return QFileInfo(YtDlpProgram::installedPath()).dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void initTestCase()
    {
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        qunsetenv("SONIVRA_YT_DLP");
        QVERIFY(YtDlpProgram::installedPath().startsWith(data.path()));
    }

    void init() { QDir(QFileInfo(YtDlpProgram::installedPath()).absolutePath()).removeRecursively(); }

    void install_data()
    {
        QTest::addColumn<bool>("secure");
        QTest::addColumn<bool>("listChanged"); // after it was signed
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QString>("program"); // "whole", "changed" or "cut"
        QTest::addColumn<QString>("error"); // empty: installed
        const QString badSignature = failed + QStringLiteral("semnătura listei de sume nu este a echipei yt-dlp.");
        QTest::newRow("a good release") << true << false << "SHA2-256SUMS.sig" << "whole" << "";
        QTest::newRow("a bad checksum") << true << false << "SHA2-256SUMS.sig" << "changed"
                                        << failed + "suma de control a programului descărcat nu se potrivește.";
        QTest::newRow("a bad signature") << true << true << "SHA2-256SUMS.sig" << "whole" << badSignature;
        QTest::newRow("a signature by another key") << true << false << "SHA2-256SUMS.other.sig" << "whole" << badSignature;
        QTest::newRow("an http address") << false << false << "SHA2-256SUMS.sig" << "whole"
                                         << failed + "adresa versiunilor nu folosește HTTPS.";
        QTest::newRow("a truncated download") << true << false << "SHA2-256SUMS.sig" << "cut"
                                              << failed + "descărcarea nu s-a terminat. Verifică conexiunea la internet.";
    }

    void install()
    {
        QFETCH(bool, secure);
        QFETCH(bool, listChanged);
        QFETCH(QString, signature);
        QFETCH(QString, program);
        QFETCH(QString, error);
        const QByteArray release = TestFiles::readAll(fixture(QStringLiteral("release")));
        QVERIFY(!release.isEmpty());
        QByteArray list = TestFiles::readAll(fixture(QStringLiteral("SHA2-256SUMS")));
        if (listChanged)
            list.replace(list.indexOf(' ') - 1, 1, list.at(list.indexOf(' ') - 1) == '0' ? "1" : "0");

        TestServer server;
        server.bytes(QStringLiteral("/rel/SHA2-256SUMS"), list);
        server.bytes(QStringLiteral("/rel/SHA2-256SUMS.sig"), TestFiles::readAll(fixture(signature)));
        TestServer::Delivery delivery;
        if (program == QStringLiteral("cut"))
            delivery.breakAfter = release.size() / 2;
        server.bytes(QStringLiteral("/rel/") + YtDlpInstaller::releaseName(),
                     program == QStringLiteral("changed") ? release + "#" : release, delivery);
        const QString base = secure ? server.url(QStringLiteral("/rel/")) : QStringLiteral("http://localhost:%1/rel").arg(server.port());

        double reached = 0;
        const auto outcome = runSync(YtDlpInstaller::install({base, fixture(QStringLiteral("release-key.asc"))},
                                                             [&reached](double v) { reached = std::max(reached, v); }));
        if (!error.isEmpty()) {
            QCOMPARE(outcome.errorText(), error);
            QCOMPARE(installFolder(), QStringList()); // nothing installed, nothing left behind
            if (!secure)
                QVERIFY(server.received().isEmpty());
            return;
        }
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        QCOMPARE(installFolder(), QStringList{"yt-dlp"});
        QCOMPARE(TestFiles::readAll(YtDlpProgram::installedPath()), release);
        QCOMPARE(reached, 1.0);
        // From now on it is the one used, and "Actualizează yt-dlp" works on it.
        QCOMPARE(YtDlpProgram::path(), YtDlpProgram::installedPath());
        const auto info = runSync(YtDlpProgram::inspect());
        QVERIFY(info.ok());
        QCOMPARE(info.value->version, QStringLiteral("2026.12.01"));
        QVERIFY(info.value->canUpdate);
        QVERIFY(!info.value->canInstall);
    }

    // The key shipped in the assets is yt-dlp's published release key: its first packet's
    // fingerprint (SHA-1 over 0x99, the length and the packet) is the one yt-dlp publishes. And
    // it refuses the tests' release, signed by another key.
    void theShippedKeyIsYtDlps()
    {
        const QString shipped = TestFiles::fromBuild(QStringLiteral("data/assets/keys/yt-dlp-release.asc"));
        QByteArray base64;
        for (const QByteArray &line : TestFiles::readAll(shipped).split('\n'))
            if (!line.isEmpty() && !line.startsWith("-----") && !line.startsWith('='))
                base64 += line;
        const QByteArray packets = QByteArray::fromBase64(base64);
        QCOMPARE(quint8(packets.at(0)), quint8(0x99)); // a public key, two length bytes
        const int length = quint8(packets.at(1)) << 8 | quint8(packets.at(2));
        QCOMPARE(QCryptographicHash::hash(packets.left(3 + length), QCryptographicHash::Sha1).toHex().toUpper(),
                 QByteArray("AC0CBBE6848D6A873464AF4E57CF65933B5A7581"));

        TestServer server;
        server.bytes(QStringLiteral("/rel/SHA2-256SUMS"), TestFiles::readAll(fixture(QStringLiteral("SHA2-256SUMS"))));
        server.bytes(QStringLiteral("/rel/SHA2-256SUMS.sig"), TestFiles::readAll(fixture(QStringLiteral("SHA2-256SUMS.sig"))));
        const auto outcome = runSync(YtDlpInstaller::install({server.url(QStringLiteral("/rel")), shipped}, {}));
        QCOMPARE(outcome.errorText(), failed + QStringLiteral("semnătura listei de sume nu este a echipei yt-dlp."));
        QCOMPARE(installFolder(), QStringList());
    }
};

QTEST_GUILESS_MAIN(YtDlpInstallerTest)
#include "tst_yt_dlp_installer.moc"
