// The window in another language: each page opened in English, or opened in Romanian and then
// switched while open; nothing it shows may be left in Romanian.

#include "core/app_settings.h"
#include "core/language.h"
#include "core/navigator.h"
#include "core/service_addresses.h"
#include "features/home/home_shell_state.h"
#include "features/splash/splash_screen_state.h"
#include "ffmpeg/process_ffmpeg_runner.h"
#include "root/root.h"
#include "services/downloads/download_folder.h"
#include "support/async_test.h"
#include "support/fake_audio_output.h"
#include "support/media_fixtures.h"
#include "support/qml_harness.h"
#include "support/romanian_left.h"
#include "support/test_server.h"
#include "support/test_store.h"

#include <QQmlEngine>
#include <QScopeGuard>
#include <QTest>

// Opens one page, from the shell or on the engine's navigator.
using Open = std::function<void(HomeShellState &, Navigator &)>;

class TestLanguages : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    FakeAudioOutput output; // the player's, before anything makes it; the editor and karaoke play through others like it
    std::unique_ptr<TestStore> store;
    std::unique_ptr<TestServer> server;
    QString song, picture;

private slots:
    void initTestCase()
    {
        AudioOutput::install(&output);
        sonivra_register_ffmpeg_runner(nullptr);
        store = std::make_unique<TestStore>();
        QDir().mkpath(DownloadFolder::folderPath());
        song = DownloadFolder::sonivraDir().filePath(QStringLiteral("Summer Song.mp3"));
        QVERIFY(MediaFixtures::tone(song, 2.0, {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}));
        picture = DownloadFolder::sonivraDir().filePath(QStringLiteral("Cover.png"));
        QVERIFY(MediaFixtures::picture(picture, QSize(64, 64)));
        // Synced lyrics are looked for on loopback, and none are found.
        server = std::make_unique<TestServer>();
        server->json(QStringLiteral("GET"), QStringLiteral("/api/search"), 200, "[]");
        ServiceAddresses addresses = ServiceAddresses::current();
        addresses.syncedLyricsSearchUrl = server->otherHostUrl(QStringLiteral("/api/search"));
        ServiceAddresses::overrideForTests(addresses);
    }

    void cleanupTestCase()
    {
        QDir(DownloadFolder::folderPath()).removeRecursively();
        AudioOutput::install(nullptr);
        server.reset();
    }

    void everyPage_data()
    {
        QTest::addColumn<Open>("open");
        QTest::addColumn<bool>("switched"); // opened in Romanian, switched while open
        const auto tab = [](int index) { return Open([index](HomeShellState &shell, Navigator &) { shell.select(index); }); };
        const auto page = [](std::function<void(Navigator &)> show) { return Open([show](HomeShellState &, Navigator &to) { show(to); }); };
        const QList<std::pair<const char *, Open>> pages{
            {"lyrics", tab(0)},
            {"YouTube", tab(1)},
            {"TikTok", tab(2)},
            {"Universal", tab(3)},
            {"library", tab(4)},
            {"settings", page([](Navigator &to) { to.showSettings(); })},
            {"transfers", page([](Navigator &to) { to.showTransfers(); })},
            {"saved projects", page([](Navigator &to) { to.showProjects(); })},
            {"editor", page([this](Navigator &to) { to.showEditor(song, QStringLiteral("Summer Song.mp3"), false); })},
            {"karaoke", page([this](Navigator &to) { to.showKaraoke(song, QStringLiteral("Summer Song.mp3")); })},
            {"preview", page([this](Navigator &to) { to.showPreview(QUrl::fromLocalFile(picture).toString(), QStringLiteral("Cover.png"), false); })},
            {"text file", page([](Navigator &to) { to.showTextFile(QStringLiteral("notes.txt"), QStringLiteral("la la la")); })},
        };
        for (const auto &[name, open] : pages) {
            QTest::addRow("%s, opened in English", name) << open << false;
            QTest::addRow("%s, switched while open", name) << open << true;
        }
    }

    // Each page opened in English says nothing in Romanian, what its services tell it included;
    // opened in Romanian, it turns English whole once the language is switched.
    void everyPage()
    {
        QFETCH(Open, open);
        QFETCH(bool, switched);
        const QString first = switched ? QStringLiteral("ro") : QStringLiteral("en");
        QVERIFY(runSync(AppSettings::I().setLanguage(first)).ok());
        QmlHarness harness(1280, 900);
        const QMetaObject::Connection following = Root::followLanguage(AppSettings::I());
        const auto back = qScopeGuard([following] {
            QObject::disconnect(following);
            Async::spawn(AppSettings::I().setLanguage(QStringLiteral("auto")));
            Language::use(QStringLiteral("ro"));
        });
        QCOMPARE(Language::current(), first);
        QQuickItem *root = harness.load("MusicStudioApp { splashDuration: 10 }");
        QVERIFY(root);
        QObject *pages = root->property("pages").value<QObject *>();
        QTRY_VERIFY(QmlHarness::stateOf<HomeShellState>(root, QStringLiteral("homeShell")));
        QTRY_VERIFY(!root->findChild<SplashScreenState *>());
        auto *navigator = harness.engine().singletonInstance<Navigator *>(qmlTypeId("Sonivra.Core", 1, 0, "Navigator"));
        QVERIFY(navigator);
        open(*QmlHarness::stateOf<HomeShellState>(root, QStringLiteral("homeShell")), *navigator);
        QTRY_VERIFY(!pages->property("busy").toBool());
        QTest::qWait(500); // what the page reads as it opens: a folder, a file's length, lyrics it looks for
        if (switched) {
            // The walk sees the Romanian page: a check that would pass on any page proves nothing.
            QVERIFY(!romanianLeft(root).isEmpty());
            QVERIFY(runSync(AppSettings::I().setLanguage(QStringLiteral("en"))).ok());
            QTRY_COMPARE(Language::current(), QStringLiteral("en"));
            QTest::qWait(50);
        }
        const QStringList left = romanianLeft(root);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n')));
    }
};

SONIVRA_QML_TEST_MAIN(TestLanguages)
#include "tst_languages.moc"
