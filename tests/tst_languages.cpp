// The window in another language: each page opened in English, then switched while open, and
// every text it holds read back (items and the objects they own: texts,
// placeholders, accessible names and descriptions, tooltips, the states' messages). None may be
// a Romanian one.

#include "core/app_settings.h"
#include "core/language.h"
#include "core/navigator.h"
#include "core/service_addresses.h"
#include "features/home/home_shell_state.h"
#include "ffmpeg/process_ffmpeg_runner.h"
#include "features/splash/splash_screen_state.h"
#include "root/root.h"
#include "services/downloads/download_folder.h"
#include "support/async_test.h"
#include "support/fake_audio_output.h"
#include "support/media_fixtures.h"
#include "support/qml_harness.h"
#include "support/test_server.h"
#include "support/test_store.h"

#include <QFile>
#include <QQmlEngine>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// The source texts a language file says otherwise: any of them shown is Romanian left over.
QSet<QString> translatedSources(const QString &tsFile)
{
    QFile file(tsFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QSet<QString> found;
    QXmlStreamReader xml(&file);
    QString source;
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement())
            continue;
        if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const QString translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (translation != source)
                found.insert(source);
        }
    }
    return found;
}

// Every text an object holds in a property, its name beside it.
void textsOf(const QObject *object, QList<std::pair<QString, QString>> &into)
{
    const QMetaObject *meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.typeId() != QMetaType::QString || qstrcmp(property.name(), "objectName") == 0
            || qstrcmp(property.name(), "modelData") == 0) // a delegate's value; what it shows is its text
            continue;
        const QString text = property.read(object).toString();
        if (!text.isEmpty())
            into.append({QString::fromLatin1(meta->className()) + u'.' + QLatin1String(property.name()), text});
    }
}

} // namespace

// Opens one page, from the shell or on the engine's navigator.
using Open = std::function<void(HomeShellState &, Navigator &)>;

class TestLanguages : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    FakeAudioOutput output; // the player's, before anything makes it; the editor and karaoke play through others like it
    std::unique_ptr<TestStore> store;
    std::unique_ptr<TestServer> server;
    QSet<QString> romanian;
    QString song, picture;

    // What of the Romanian interface is still shown under `root`, as "where: text".
    QStringList romanianLeft(QQuickItem *root) const
    {
        QList<std::pair<QString, QString>> texts;
        QSet<QObject *> seen;
        QList<QObject *> objects{root};
        for (QQuickItem *item : QmlHarness::items(root))
            objects << item;
        objects << root->findChildren<QObject *>(); // popups and what they hold, not in the visual tree
        for (QObject *object : std::as_const(objects)) {
            if (seen.contains(object))
                continue;
            seen.insert(object);
            textsOf(object, texts);
        }
        // Romanian letters, or a few of its words that have none.
        static const QRegularExpression letters(QStringLiteral("[ăâîșțşţĂÂÎȘȚ]|\\b(nu|sau|pentru|din|și|Eroare|Versuri|melodii|fișier)\\b"));
        static const QSet<QString> same{QStringLiteral("Română")}; // a language named in its own language
        QStringList left;
        for (const auto &[where, text] : std::as_const(texts)) {
            if (same.contains(text) || text.contains(song))
                continue;
            if (romanian.contains(text) || letters.match(text).hasMatch())
                left << where + QStringLiteral(": ") + text;
        }
        left.removeDuplicates();
        return left;
    }

private slots:
    void initTestCase()
    {
        romanian = translatedSources(QStringLiteral(SONIVRA_SOURCE_DIR "/translations/sonivra_en.ts"));
        QVERIFY(romanian.size() > 300);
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
