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
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <httplib.h>
#include <sys/resource.h>

namespace {

// Only builds the path and does not check that the file exists; the "keyless" case counts on that
// to name a key that isn't there.
QString fixture(const QString &name)
{
    return TestFiles::fromBuild(QStringLiteral(FIXTURES "/yt-dlp-release/") + name);
}

// The words each expected error begins with. The comparisons are against Romanian text, so they
// hold only while the interface language is Romanian.
const QString failed = QStringLiteral("Instalarea yt-dlp a eșuat: ");

} // namespace

// Each test that installs fills its own TestServer with a checksum list, a signature and a
// program, waits for the installer through runSync, then checks both the outcome and what is on
// disk. All tests share one data folder, which initTestCase puts in place of the user's and init
// clears, so none may count on what another installed.
class YtDlpInstallerTest : public QObject {
    Q_OBJECT

    QTemporaryDir data;

    // Everything in the folder the release goes to, hidden entries too.
    static QStringList installFolder()
    {
        // Hidden entries matter because an install works in a folder such as ".install-a1b2c3",
        // which would otherwise stay unseen. A missing folder also gives an empty list, so its
        // absence needs a check of its own.
        return QFileInfo(YtDlpProgram::installedPath()).dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void initTestCase()
    {
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        qunsetenv("SONIVRA_YT_DLP");
        // Guards the user's own files: init deletes the folder of this path recursively. When
        // initTestCase fails, Qt Test runs no test, so nothing outside the temporary folder is
        // deleted.
        QVERIFY(YtDlpProgram::installedPath().startsWith(data.path()));
    }

    // Runs before every data row too. The folder itself goes, not only its contents, which lets
    // the failure tests demand that an install did not even create it.
    void init() { QDir(QFileInfo(YtDlpProgram::installedPath()).absolutePath()).removeRecursively(); }

    void install_data()
    {
        // Each failing row departs from the good release in one thing, so its error can come from
        // that alone.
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
        // With listChanged, the last digit of the first checksum is swapped: a sum ending in 7
        // then ends in 0, one ending in 0 ends in 1. Length and layout stay the same, so the list
        // still reads well and only its signature gives the change away.
        QByteArray list = TestFiles::readAll(fixture(QStringLiteral("SHA2-256SUMS")));
        if (listChanged)
            list.replace(list.indexOf(' ') - 1, 1, list.at(list.indexOf(' ') - 1) == '0' ? "1" : "0");

        TestServer server;
        server.bytes(QStringLiteral("/rel/SHA2-256SUMS"), list);
        // The row's signature file is served under the one name the installer asks for, so another
        // key's signature arrives like the right one.
        server.bytes(QStringLiteral("/rel/SHA2-256SUMS.sig"), TestFiles::readAll(fixture(signature)));
        TestServer::Delivery delivery;
        if (program == QStringLiteral("cut"))
            delivery.breakAfter = release.size() / 2;
        // "changed" adds one byte, so the download completes but its sum differs; "cut" breaks off
        // after half, 500 bytes of a 1000-byte release, and must be told as a connection problem,
        // not a bad checksum.
        server.bytes(QStringLiteral("/rel/") + YtDlpInstaller::releaseName(),
                     program == QStringLiteral("changed") ? release + "#" : release, delivery);
        // One base ends in a slash and the other tests pass theirs without it; the installer has
        // to reach the same files either way.
        const QString base = secure ? server.url(QStringLiteral("/rel/")) : QStringLiteral("http://localhost:%1/rel").arg(server.port());

        double reached = 0;
        // Keeps the highest progress reported, so the later check proves that 1.0 is reached, not
        // that the values come in order.
        const auto outcome = runSync(YtDlpInstaller::install({base, fixture(QStringLiteral("release-key.asc"))},
                                                             [&reached](double v) { reached = std::max(reached, v); }));
        if (!error.isEmpty()) {
            QCOMPARE(outcome.errorText(), error);
            QCOMPARE(installFolder(), QStringList()); // nothing installed, nothing left behind
            QVERIFY(!QFileInfo::exists(QFileInfo(YtDlpProgram::installedPath()).absolutePath())); // not even its folder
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
        // The version belongs to the release fixture; a fixture of another version needs a new
        // value here.
        QCOMPARE(info.value->version, QStringLiteral("2026.12.01"));
        QVERIFY(info.value->canUpdate);
        QVERIFY(!info.value->canInstall);
    }

    // Every way an install can fail ends it with the user's words, and leaves nothing behind.
    void everyFailureIsSaid_data()
    {
        QTest::addColumn<QString>("kind");
        // Only the beginning is compared, since some messages go on with details that depend on
        // the machine, such as the folder's path.
        QTest::addColumn<QString>("error"); // how the message begins
        QTest::newRow("a full disk") << "full" << failed + "nu pot scrie în folderul programului: ";
        QTest::newRow("a release server that refuses") << "refused" << failed + "serverul versiunilor a răspuns cu HTTP 404.";
        QTest::newRow("no key in the program") << "keyless" << failed + "lipsește cheia publică a versiunilor yt-dlp din program.";
        QTest::newRow("no gpgv") << "gpgvless" << failed + "lipsește programul gpgv, care verifică semnătura (pachetul gpgv).";
        QTest::newRow("a folder that cannot be made") << "blocked" << failed + "nu pot crea folderul ";
    }

    void everyFailureIsSaid()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        TestServer server;
        // For "refused" the list gets no route, so asking for it brings the 404, while the
        // signature and the program are still served.
        if (kind != QStringLiteral("refused"))
            server.bytes(QStringLiteral("/rel/SHA2-256SUMS"), TestFiles::readAll(fixture(QStringLiteral("SHA2-256SUMS"))));
        server.bytes(QStringLiteral("/rel/SHA2-256SUMS.sig"), TestFiles::readAll(fixture(QStringLiteral("SHA2-256SUMS.sig"))));
        server.bytes(QStringLiteral("/rel/") + YtDlpInstaller::releaseName(), TestFiles::readAll(fixture(QStringLiteral("release"))));
        const QString key = kind == QStringLiteral("keyless") ? fixture(QStringLiteral("no-such-key.asc")) : fixture(QStringLiteral("release-key.asc"));

        const QByteArray path = qgetenv("PATH");
        // A failing check returns from the function at once, so only a scope guard restores PATH
        // on every way out. The later tests need it to find gpgv.
        const auto restorePath = qScopeGuard([path] { qputenv("PATH", path); });
        if (kind == QStringLiteral("gpgvless"))
            qputenv("PATH", "/nonexistent");
        const QString folder = QFileInfo(YtDlpProgram::installedPath()).absolutePath();
        // init cannot clear this one: removeRecursively does nothing when the path is a plain
        // file, and the block would spoil the tests that follow. In the other cases there is no
        // file here and the call does no harm.
        const auto unblocked = qScopeGuard([folder] { QFile::remove(folder); });
        if (kind == QStringLiteral("blocked")) {
            // init may have left no parent folder, and without one the blocking file could not be
            // written.
            QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
            TestFiles::write(folder, "a file where the folder goes");
        }
        // A disk that takes no more than a few bytes of a file: every write beyond fails.
        struct rlimit before {};
        ::getrlimit(RLIMIT_FSIZE, &before);
        const bool full = kind == QStringLiteral("full");
        // By default SIGXFSZ kills the process when a write passes the size limit. Ignored, it
        // lets the write fail with an error that the installer can report.
        if (full) {
            ::signal(SIGXFSZ, SIG_IGN);
            // Only the soft limit drops to 64 bytes; the hard one stays, because a process without
            // privileges could not raise it again. The limit holds for the whole process, so it is
            // set only once the fixtures are read.
            const struct rlimit tiny{64, before.rlim_max};
            ::setrlimit(RLIMIT_FSIZE, &tiny);
        }
        const auto outcome = runSync(YtDlpInstaller::install({server.url(QStringLiteral("/rel")), key}, {}));
        // Put back before the checks, which may return early and leave every later file of the
        // process limited to 64 bytes.
        if (full) {
            ::setrlimit(RLIMIT_FSIZE, &before);
            ::signal(SIGXFSZ, SIG_DFL);
        }
        QVERIFY2(outcome.errorText().startsWith(error), qPrintable(outcome.errorText()));
        QVERIFY(!QFile::exists(YtDlpProgram::installedPath()));
        // In the "blocked" case the path does exist: it is the test's own file.
        if (kind != QStringLiteral("blocked"))
            QVERIFY(!QFileInfo::exists(QFileInfo(YtDlpProgram::installedPath()).absolutePath()));
    }

    // A release published while an install runs: every file comes from the release the list's
    // address led to, never half from the next one.
    void aReleasePublishedMeanwhile()
    {
        TestServer server;
        const QString older = QStringLiteral("2026.12.01"), newer = QStringLiteral("2027.01.02");
        // Shared by the three handlers and the test, so the first redirect answered, whichever
        // file it is for, moves "latest" on for all of them.
        auto latest = std::make_shared<QString>(older);
        for (const QString &name : {QStringLiteral("SHA2-256SUMS"), QStringLiteral("SHA2-256SUMS.sig"), YtDlpInstaller::releaseName()}) {
            server.route(QStringLiteral("GET"), QStringLiteral("/rel/latest/download/") + name,
                         [&server, latest, name, newer](const httplib::Request &, httplib::Response &res) {
                             res.status = 302;
                             // The list is asked for first and led to 2026.12.01. A signature then
                             // asked for at the "latest" address would be led to 2027.01.02, so
                             // the installer must take the remaining files from where the list was
                             // found.
                             res.set_header("Location", server.url(QStringLiteral("/rel/download/%1/%2").arg(*latest, name)).toStdString());
                             *latest = newer; // published just after the first answer
                         });
        }
        // Both releases carry the same list. They differ in signature and program, so either of
        // these taken from the newer one makes the install fail.
        const auto serve = [&](const QString &release, const QString &signature, const QByteArray &program) {
            const QString at = QStringLiteral("/rel/download/") + release + u'/';
            server.bytes(at + QStringLiteral("SHA2-256SUMS"), TestFiles::readAll(fixture(QStringLiteral("SHA2-256SUMS"))));
            server.bytes(at + QStringLiteral("SHA2-256SUMS.sig"), TestFiles::readAll(fixture(signature)));
            server.bytes(at + YtDlpInstaller::releaseName(), program);
        };
        const QByteArray release = TestFiles::readAll(fixture(QStringLiteral("release")));
        serve(older, QStringLiteral("SHA2-256SUMS.sig"), release);
        serve(newer, QStringLiteral("SHA2-256SUMS.other.sig"), release + "#"); // another list and program
        const YtDlpInstaller::Release from{server.url(QStringLiteral("/rel/latest/download")), fixture(QStringLiteral("release-key.asc"))};
        const auto outcome = runSync(YtDlpInstaller::install(from, {}));
        QVERIFY2(outcome.ok(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->release, older);
        QVERIFY(outcome.value->replaced);
        QCOMPARE(TestFiles::readAll(YtDlpProgram::installedPath()), release);

        // Asked again with that release in place: it stays, and only the list is fetched.
        *latest = older;
        // Forgets the first install's requests, so that the count below is the second one's alone.
        server.clearReceived();
        // The last argument names the release already in place. The list's redirect leads to the
        // same one, so the installer stops there and reports replaced as false.
        const auto again = runSync(YtDlpInstaller::install(from, {}, nullptr, older));
        QVERIFY2(again.ok(), qPrintable(again.errorText()));
        QVERIFY(!again.value->replaced);
        QTRY_COMPARE(server.received().size(), 2); // the "latest" address and the list
        // The signature's path ends in ".sig" and so fails this test, as the program's does.
        QVERIFY(std::all_of(server.received().cbegin(), server.received().cend(),
                            [](const auto &r) { return r.path.endsWith(QStringLiteral("/SHA2-256SUMS")); }));
    }

    // What a killed install left beside the program goes at the next start; the program stays.
    void leftoversOfAKilledInstall()
    {
        const QDir folder = QFileInfo(YtDlpProgram::installedPath()).dir();
        // Also creates the install folder, which init has removed.
        QVERIFY(folder.mkpath(QStringLiteral(".install-a1b2c3")));
        TestFiles::write(folder.filePath(QStringLiteral(".install-a1b2c3/") + YtDlpInstaller::releaseName()), "half of it");
        TestFiles::write(YtDlpProgram::installedPath(), "the program");
        QVERIFY(runSync(YtDlpInstaller::removeLeftovers()).ok());
        QCOMPARE(installFolder(), QStringList{"yt-dlp"});
        QVERIFY(runSync(YtDlpInstaller::removeLeftovers()).ok()); // nothing to do is no failure
    }

    // The key shipped in the assets is yt-dlp's published release key: its first packet's
    // fingerprint (SHA-1 over 0x99, the length and the packet) is the one yt-dlp publishes. And
    // it refuses the tests' release, signed by another key.
    void theShippedKeyIsYtDlps()
    {
        const QString shipped = TestFiles::fromBuild(QStringLiteral("data/assets/keys/yt-dlp-release.asc"));
        QByteArray base64;
        // Leaves out the armor's BEGIN and END lines, blank lines and the checksum line that
        // starts with "=". A header line such as "Comment:" would be decoded as key data, so the
        // key file must have none.
        for (const QByteArray &line : TestFiles::readAll(shipped).split('\n'))
            if (!line.isEmpty() && !line.startsWith("-----") && !line.startsWith('='))
                base64 += line;
        const QByteArray packets = QByteArray::fromBase64(base64);
        QCOMPARE(quint8(packets.at(0)), quint8(0x99)); // a public key, two length bytes
        // The length is big-endian: bytes 0x02 and 0x0D give 525, so 528 bytes are hashed with the
        // three in front, and the packets after the first stay out. Without the quint8 casts, a
        // byte from 0x80 up could turn negative and spoil the sum.
        const int length = quint8(packets.at(1)) << 8 | quint8(packets.at(2));
        QCOMPARE(QCryptographicHash::hash(packets.left(3 + length), QCryptographicHash::Sha1).toHex().toUpper(),
                 QByteArray("AC0CBBE6848D6A873464AF4E57CF65933B5A7581"));

        TestServer server;
        server.bytes(QStringLiteral("/rel/SHA2-256SUMS"), TestFiles::readAll(fixture(QStringLiteral("SHA2-256SUMS"))));
        server.bytes(QStringLiteral("/rel/SHA2-256SUMS.sig"), TestFiles::readAll(fixture(QStringLiteral("SHA2-256SUMS.sig"))));
        // Everything served is what installs well with the tests' key; only the key differs, so
        // the refusal is the shipped key's doing.
        const auto outcome = runSync(YtDlpInstaller::install({server.url(QStringLiteral("/rel")), shipped}, {}));
        QCOMPARE(outcome.errorText(), failed + QStringLiteral("semnătura listei de sume nu este a echipei yt-dlp."));
        QCOMPARE(installFolder(), QStringList());
    }
};

// No test needs a display, so a QCoreApplication is enough. The moc file is included after the
// class because a Q_OBJECT class defined in a .cpp needs its generated code in the same unit.
QTEST_GUILESS_MAIN(YtDlpInstallerTest)
#include "tst_yt_dlp_installer.moc"
