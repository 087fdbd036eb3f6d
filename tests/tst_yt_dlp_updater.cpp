// yt-dlp kept current without being asked, against the local HTTPS server's stand-in releases
// (signed by the tests' own key): installed when Sonivra has none, checked at most once a day,
// never while a save through yt-dlp runs or when turned off, and a release that fails its checks
// leaves the copy in place working.

#include "core/app_settings.h"
#include "services/downloads/download_service.h"
#include "services/ytdlp/yt_dlp_pipeline.h"
#include "services/ytdlp/yt_dlp_program.h"
#include "services/ytdlp/yt_dlp_updater.h"
#include "support/async_test.h"
#include "support/test_files.h"
#include "support/test_server.h"
#include "support/test_store.h"

#include <QDateTime>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray fixture(const QString &name)
{
    return TestFiles::readAll(TestFiles::fromBuild(QStringLiteral(FIXTURES "/yt-dlp-release/") + name));
}

const QString release = QStringLiteral("2026.12.01");

} // namespace

class TestYtDlpUpdater : public QObject {
    Q_OBJECT

    QTemporaryDir data;
    std::unique_ptr<TestServer> server;
    std::unique_ptr<TestStore> store;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<DownloadService> downloads;

    // The release `name` on the server, its program as given.
    void publish(const QString &name, const QByteArray &program)
    {
        const QString at = QStringLiteral("/d/") + name + u'/';
        server->bytes(at + QStringLiteral("SHA2-256SUMS"), fixture(QStringLiteral("SHA2-256SUMS")));
        server->bytes(at + QStringLiteral("SHA2-256SUMS.sig"), fixture(QStringLiteral("SHA2-256SUMS.sig")));
        server->bytes(at + YtDlpInstaller::releaseName(), program);
    }
    std::unique_ptr<YtDlpUpdater> updater(const QString &name)
    {
        return std::make_unique<YtDlpUpdater>(*settings, *downloads, *store,
                                              YtDlpInstaller::Release{server->url(QStringLiteral("/d/") + name),
                                                                      TestFiles::fromBuild(QStringLiteral(FIXTURES "/yt-dlp-release/release-key.asc"))});
    }
    int programFetches() const
    {
        int n = 0;
        for (const auto &r : server->received())
            n += r.path.endsWith(u'/' + YtDlpInstaller::releaseName());
        return n;
    }

private slots:
    void initTestCase()
    {
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        qputenv("HOME", data.path().toLocal8Bit());
        qunsetenv("SONIVRA_YT_DLP");
        QVERIFY(YtDlpProgram::installedPath().startsWith(data.path()));
    }

    void init()
    {
        QDir(QFileInfo(YtDlpProgram::installedPath()).absolutePath()).removeRecursively();
        server = std::make_unique<TestServer>();
        store = std::make_unique<TestStore>();
        settings = std::make_unique<AppSettings>(store.get());
        QVERIFY(runSync(settings->load()).ok());
        downloads = std::make_unique<DownloadService>(Preferences::process(), ServiceAddresses::current(), FFmpegRunner::current());
        useYtDlp(*downloads);
        publish(release, fixture(QStringLiteral("release")));
    }

    void cleanup()
    {
        downloads.reset();
        settings.reset();
        store.reset();
        server.reset();
        qunsetenv("SONIVRA_YT_DLP");
    }

    // None of ours yet: installed at the first check; asked again the same day, nothing is
    // fetched; a day later, the release it already is stays in place.
    void installedThenCheckedOnceADay()
    {
        auto keeper = updater(release);
        QVERIFY(runSync(keeper->checkIfDue()).ok());
        QCOMPARE(TestFiles::readAll(YtDlpProgram::installedPath()), fixture(QStringLiteral("release")));
        QCOMPARE(keeper->lastCheck()->outcome, QStringLiteral("Instalată versiunea ") + release);
        QVERIFY(store->value(YtDlpUpdater::storeKey).has_value());
        QCOMPARE(programFetches(), 1);

        server->clearReceived();
        auto nextStart = updater(release); // what the store says counts
        QVERIFY(runSync(nextStart->checkIfDue()).ok());
        QTest::qWait(100);
        QCOMPARE(server->received().size(), 0);

        const qint64 yesterday = QDateTime::currentMSecsSinceEpoch() - 25 * 3600 * 1000LL;
        store->put(YtDlpUpdater::storeKey, QStringLiteral(R"({"at":%1,"outcome":"La zi"})").arg(yesterday));
        auto dayAfter = updater(release);
        QVERIFY(runSync(dayAfter->checkIfDue()).ok());
        QCOMPARE(dayAfter->lastCheck()->outcome, QStringLiteral("La zi (") + release + u')');
        QCOMPARE(programFetches(), 0);
    }

    // Turned off, or the user's own yt-dlp named: nothing is asked of the network.
    void offOrTheUsersOwn_data()
    {
        QTest::addColumn<bool>("off");
        QTest::newRow("turned off") << true;
        QTest::newRow("SONIVRA_YT_DLP set") << false;
    }

    void offOrTheUsersOwn()
    {
        QFETCH(bool, off);
        if (off)
            QVERIFY(runSync(settings->setYtDlpAutoUpdate(false)).ok());
        else
            qputenv("SONIVRA_YT_DLP", "/usr/bin/false");
        auto keeper = updater(release);
        QVERIFY(runSync(keeper->checkIfDue()).ok());
        QTest::qWait(100);
        QCOMPARE(server->received().size(), 0);
        QVERIFY(!QFile::exists(YtDlpProgram::installedPath()));
    }

    // While a save through yt-dlp runs, the check waits; it runs once the save ends.
    void notWhileASaveRuns()
    {
        qputenv("SONIVRA_YT_DLP", TestFiles::fromBuild(QStringLiteral(FIXTURES "/yt-dlp/fake-yt-dlp")).toLocal8Bit());
        qputenv("FAKE_YTDLP_MODE", "hang");
        qputenv("FAKE_YTDLP_ARGS", data.filePath(QStringLiteral("args")).toLocal8Bit());
        DownloadService::SaveOptions options;
        options.kind = TransferKind::ytDlp;
        auto save = downloads->save(QStringLiteral("https://site.test/v"), QStringLiteral("Clip.mp4"), options);
        const auto preparing = [this] {
            const QList<Transfer::Ptr> all = downloads->tasks();
            return std::any_of(all.cbegin(), all.cend(), [](const Transfer::Ptr &t) { return t->state == TransferState::preparing; });
        };
        QTRY_VERIFY(preparing());
        QTRY_VERIFY(QFile::exists(data.filePath(QStringLiteral("args")))); // the stand-in runs
        qunsetenv("SONIVRA_YT_DLP"); // from here on, ours is the one kept current

        auto keeper = updater(release);
        QSignalSpy checked(keeper.get(), &YtDlpUpdater::checked);
        QVERIFY(runSync(keeper->checkIfDue()).ok());
        QTest::qWait(200);
        QCOMPARE(server->received().size(), 0);

        QVERIFY(runSync(downloads->cancel(downloads->tasks().first()->id)).ok());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(YtDlpProgram::installedPath()), 20000);
        QTRY_VERIFY(keeper->lastCheck() && keeper->lastCheck()->outcome.startsWith(QStringLiteral("Instalată")));
        qunsetenv("FAKE_YTDLP_MODE");
    }

    // A newer release that fails its checksum: the copy in place stays, and still answers.
    void aBadReleaseLeavesTheOldOneWorking()
    {
        auto keeper = updater(release);
        QVERIFY(runSync(keeper->checkIfDue()).ok());
        const QByteArray working = TestFiles::readAll(YtDlpProgram::installedPath());
        const QString newer = QStringLiteral("2027.01.02");
        publish(newer, fixture(QStringLiteral("release")) + "# changed after it was signed");
        store->put(YtDlpUpdater::storeKey, QStringLiteral(R"({"at":1,"outcome":"La zi"})"));
        auto later = updater(newer);
        QVERIFY(runSync(later->checkIfDue()).ok());
        QCOMPARE(later->lastCheck()->outcome,
                 QStringLiteral("Instalarea yt-dlp a eșuat: suma de control a programului descărcat nu se potrivește."));
        QCOMPARE(TestFiles::readAll(YtDlpProgram::installedPath()), working);
        const auto info = runSync(YtDlpProgram::inspect());
        QVERIFY(info.ok());
        QCOMPARE(info.value->version, release);
    }
};

QTEST_GUILESS_MAIN(TestYtDlpUpdater)
#include "tst_yt_dlp_updater.moc"
