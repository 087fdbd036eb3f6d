/*
 * Loads the settings page in a QML harness and checks what it shows, what it stores and which
 * programs it starts: the download folder, format and quality, language, diagnostics, switches,
 * and finding, updating and installing yt-dlp. A typical test clicks an item, waits with a QTRY_
 * macro for the asynchronous result, then compares the page with the store or with AppSettings.
 * The settings are one shared object over one store, so a value outlives the test that set it, and
 * tests set the values they start from. The yt-dlp tests steer the lookup through SONIVRA_YT_DLP
 * or PATH and put the environment back afterwards.
 */
#include "core/app_settings.h"
#include "core/async.h"
#include "core/language.h"
#include "root/root.h"
#include "core/service_addresses.h"
#include "features/settings/settings_screen_state.h"
#include "services/downloads/download_service.h"
#include "support/async_test.h"
#include "support/qml_harness.h"
#include "services/ytdlp/yt_dlp_installer.h"
#include "services/ytdlp/yt_dlp_program.h"
#include "support/test_files.h"
#include "support/test_server.h"
#include "support/test_store.h"

#include <QClipboard>
#include <QScopeGuard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <signal.h>

// QTest runs the private slots in the order they are declared. A slot whose name ends in "_data"
// is no test: it fills the table for the slot of the same name, which then runs once per row.
class TestSettingsScreen : public QObject {
    Q_OBJECT

    static QQuickItem *segment(QQuickItem *root, const QString &label, const char *selectorName = "formatSelector")
    {
        auto *selector = root->findChild<QQuickItem *>(selectorName);
        // The label alone does not identify a segment, since a text item inside it can carry the
        // same text. Reading a property that an item lacks gives an invalid QVariant, so the
        // second condition keeps only items that have "selected", whether it is true or false.
        for (QQuickItem *item : QmlHarness::items(selector))
            if (item->property("text").toString() == label && item->property("selected").isValid())
                return item;
        // Callers use the result without a check, so the label must be on the page in the language
        // it shows at that moment: "Automatic" is found only while the page is English.
        return nullptr;
    }

    // One store for the whole run: the settings keep the store they loaded from.
    std::unique_ptr<TestStore> m_store;
    QTemporaryDir m_programs;

    // A yt-dlp stand-in in a folder of its own: it answers "--version" from a file there and
    // "-U" as a release does (or fails when a file "fail" is there). `zipApp` makes it look like
    // a one-file zip application.
    QString ytDlp(const QString &name, bool zipApp)
    {
        const QString dir = m_programs.filePath(name);
        QDir().mkpath(dir);
        TestFiles::write(dir + QStringLiteral("/version"), "2023.03.04\n");
        // The script finds its files through the folder of $0, so the same text works in each
        // folder. For "-U" the order matters: the "fail" check exits with 1 before the version
        // file is rewritten, so a failed update still answers 2023.03.04 afterwards. The \r in the
        // "Latest version" line imitates a progress line being redrawn in place.
        QByteArray script = "#!/bin/sh\n"
                            "dir=$(dirname \"$0\")\n"
                            "case \"$1\" in\n"
                            "--version) cat \"$dir/version\" ;;\n"
                            "-U) echo \"Current version: $(cat \"$dir/version\")\"\n"
                            "    printf 'Latest version: 2026.12.01\\rUpdating to 2026.12.01 ...\\n'\n"
                            "    if [ -e \"$dir/fail\" ]; then echo \"ERROR: Unable to write to $0; Try running as administrator\" >&2; exit 1; fi\n"
                            "    echo 2026.12.01 > \"$dir/version\"; echo 'Updated yt-dlp to 2026.12.01' ;;\n"
                            "esac\n"
                            "exit 0\n";
        // The shell stops at "exit 0" and never reaches these bytes, so the file still runs as a
        // script while its end reads as a zip archive.
        if (zipApp)
            script += QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'); // an empty zip's directory
        const QString path = dir + QStringLiteral("/yt-dlp");
        TestFiles::write(path, script);
        // The owner's execute bit is added to the permissions already there; without it the script
        // could not be started as a program.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        return path;
    }

private slots:
    void initTestCase()
    {
        m_store = std::make_unique<TestStore>();
        // The store has to exist before load() runs. If this check fails, QTest runs none of the
        // test functions, so no test works on settings that were not loaded.
        QVERIFY(runSync(AppSettings::I().load()).ok());
    }
    void cleanupTestCase() { m_store.reset(); }
    // Runs after each test function and each data row. The harness is a local of the test and is
    // already destroyed by then, so warnings raised while the page is torn down fall within the
    // check too.
    void cleanup() { SONIVRA_NO_QML_WARNINGS(); }

    void showsTheFolderOnceKnown()
    {
        QmlHarness harness;
        QQuickItem *root = harness.load("SettingsScreen {}");
        QVERIFY(root);
        auto *path = root->findChild<QQuickItem *>("folderPath");
        // The path is not there as soon as the page loads, hence the wait. The copy button is
        // checked only after it, when there is something to copy.
        QTRY_COMPARE(path->property("text").toString(), DownloadFolder::folderPath());
        QVERIFY(root->findChild<QQuickItem *>("copyPathButton")->isEnabled());
    }

    // Choosing here writes the store, and every listener of the settings follows at once.
    void choosingFormatAndQuality()
    {
        TestStore &store = *m_store;
        // Starting from m4a and 320 makes both clicks below real changes, whatever an earlier test
        // left in the store.
        QVERIFY(runSync(AppSettings::I().setYtFormat(QStringLiteral("m4a"))).ok());
        QVERIFY(runSync(AppSettings::I().setYtQuality(QStringLiteral("320"))).ok());
        QmlHarness harness;
        QQuickItem *root = harness.load("SettingsScreen {}");
        // Created after the two setup writes, so it counts only the changes that the clicks cause.
        QSignalSpy settingsChanged(&AppSettings::I(), &AppSettings::changed);

        QVERIFY(segment(root, "M4A")->property("selected").toBool());
        QmlHarness::click(segment(root, "MP3"));
        QTRY_COMPARE(store.value(QStringLiteral("ytFormat")), std::optional<QString>(QStringLiteral("mp3")));
        // No wait here: once the store holds the new value, the settings object must already have
        // it as well.
        QCOMPARE(AppSettings::I().ytFormat(), QStringLiteral("mp3"));
        QTRY_VERIFY(segment(root, "MP3")->property("selected").toBool());
        QVERIFY(!segment(root, "M4A")->property("selected").toBool());
        QVERIFY(settingsChanged.size() >= 1);

        QmlHarness::click(QmlHarness::findVisible(root, "quality128"));
        QTRY_COMPARE(store.value(QStringLiteral("ytQuality")), std::optional<QString>(QStringLiteral("128")));
        QTRY_VERIFY(QmlHarness::findVisible(root, "quality128")->property("selected").toBool());
        // Checks that the choice is exclusive: picking 128 has to deselect the 320 that was set at
        // the start.
        QVERIFY(!QmlHarness::findVisible(root, "quality320")->property("selected").toBool());

        // The same chip again: written again, still chosen.
        const int writes = store.writes;
        // The write count is the only visible trace of this click, as value and selection stay the
        // same. A chip that ignored a click while selected would leave the count at its old value.
        QmlHarness::click(QmlHarness::findVisible(root, "quality128"));
        QTRY_COMPARE(store.writes, writes + 1);
        QVERIFY(QmlHarness::findVisible(root, "quality128")->property("selected").toBool());
    }

    // The language chosen here is the open page's at once, and stored; "Automat" follows the
    // desktop: Romanian for a Romanian one, English for any language without a translation.
    void theLanguage()
    {
        // Romanian first, then one per compiled file: a third file adds itself here.
        QCOMPARE(Language::available().first(), QStringLiteral("ro"));
        QVERIFY(Language::available().contains(QStringLiteral("en")));
        // "auto" takes the language from the locale: Romanian gives "ro", while German has no
        // translation and gives "en". A language chosen by name wins over the locale, so "ro" on a
        // German desktop stays "ro".
        QCOMPARE(Language::resolve(QStringLiteral("auto"), QLocale(QLocale::Romanian)), QStringLiteral("ro"));
        QCOMPARE(Language::resolve(QStringLiteral("auto"), QLocale(QLocale::German)), QStringLiteral("en"));
        QCOMPARE(Language::resolve(QStringLiteral("auto"), QLocale(QLocale::English)), QStringLiteral("en"));
        QCOMPARE(Language::resolve(QStringLiteral("ro"), QLocale(QLocale::German)), QStringLiteral("ro"));
        // A stored code that matches no translation is no error; it still resolves to a usable
        // language, here "ro" with a Romanian locale.
        QCOMPARE(Language::resolve(QStringLiteral("xx"), QLocale(QLocale::Romanian)), QStringLiteral("ro"));

        QVERIFY(runSync(AppSettings::I().setLanguage(QStringLiteral("ro"))).ok());
        QmlHarness harness(1280, 2400);
        // The test makes this connection itself, so that a change of the setting reaches the
        // language in use while the page is open.
        const QMetaObject::Connection following = Root::followLanguage(AppSettings::I());
        // The order matters. With the connection cut first, setting "auto" can no longer switch
        // the texts to the desktop's language, and the last step leaves Romanian in use. The write
        // is only spawned, not waited for. As a guard, this also runs when a check above returns
        // early.
        const auto back = qScopeGuard([following] {
            QObject::disconnect(following);
            Async::spawn(AppSettings::I().setLanguage(QStringLiteral("auto")));
            Language::use(QStringLiteral("ro")); // the other tests read the page's own texts
        });
        QQuickItem *root = harness.load("SettingsScreen {}");
        QVERIFY(root);
        // Collects the texts anew on each call, so a QTRY_ around it sees the page as it is at
        // each attempt. Hidden items are left out, and so are items without a "text" property,
        // which would only add empty strings.
        const auto texts = [root] {
            QStringList shown;
            for (QQuickItem *item : QmlHarness::items(root))
                if (item->isVisible() && item->metaObject()->indexOfProperty("text") >= 0)
                    shown << item->property("text").toString();
            return shown;
        };
        QVERIFY(texts().contains(QStringLiteral("Setări")));
        QVERIFY(segment(root, "Română", "languageSelector")->property("selected").toBool());

        // The languages are labelled by their own names, so "English" and "Română" can be found
        // whichever language the page shows.
        QmlHarness::click(segment(root, "English", "languageSelector"));
        QTRY_COMPARE(m_store->value(QStringLiteral("language")), std::optional<QString>(QStringLiteral("en")));
        QTRY_VERIFY(texts().contains(QStringLiteral("Settings")));
        QVERIFY(texts().contains(QStringLiteral("The language Sonivra speaks to you. Automatic: the system's language.")));
        QVERIFY(texts().contains(QStringLiteral("Automatic")));
        // The old heading must be gone, not merely joined by the new one: the open page was
        // translated in place.
        QVERIFY(!texts().contains(QStringLiteral("Setări")));
        QVERIFY(segment(root, "English", "languageSelector")->property("selected").toBool());

        // Counted texts take the language's plural forms.
        const auto copied = [](int n) { return QCoreApplication::translate("HomeShellState", "%n fișiere copiate în folderul Sonivra", "", n); };
        // The Romanian source text is the key for the lookup, and n picks the form: in English 1
        // takes the singular, while 0, 2 and 20 take the plural.
        QCOMPARE(copied(0), QStringLiteral("0 files copied into the Sonivra folder"));
        QCOMPARE(copied(1), QStringLiteral("1 file copied into the Sonivra folder"));
        QCOMPARE(copied(2), QStringLiteral("2 files copied into the Sonivra folder"));
        QCOMPARE(copied(20), QStringLiteral("20 files copied into the Sonivra folder"));

        QmlHarness::click(segment(root, "Automatic", "languageSelector"));
        QTRY_COMPARE(m_store->value(QStringLiteral("language")), std::optional<QString>(QStringLiteral("auto")));
        // The result depends on the desktop the test runs on, so it is compared with what
        // resolve() gives for "auto" here rather than with a fixed code.
        QCOMPARE(Language::current(), Language::resolve(QStringLiteral("auto")));
        QmlHarness::click(segment(root, "Română", "languageSelector"));
        QTRY_VERIFY(texts().contains(QStringLiteral("Setări")));
        QVERIFY(texts().contains(QStringLiteral("Limba în care îți vorbește Sonivra. Automat: limba sistemului.")));
        // Romanian has its singular too; its plural stays the interface's own.
        QCOMPARE(copied(0), QStringLiteral("0 fișiere copiate în folderul Sonivra"));
        // The singular changes the participle as well as the noun, "fișier copiat" against
        // "fișiere copiate", so it needs a translated form of its own even in the source language.
        QCOMPARE(copied(1), QStringLiteral("1 fișier copiat în folderul Sonivra"));
        QCOMPARE(copied(2), QStringLiteral("2 fișiere copiate în folderul Sonivra"));
        QCOMPARE(copied(20), QStringLiteral("20 fișiere copiate în folderul Sonivra"));
    }

    void copiesTheDiagnosticsAsIndentedJson()
    {
        QmlHarness harness(1280, 1600);
        QQuickItem *root = harness.load("SettingsScreen {}");
        // Emptied first, so that text left by an earlier test cannot satisfy the wait below.
        QGuiApplication::clipboard()->clear();
        QmlHarness::click(root->findChild<QQuickItem *>("copyDiagnosticsButton"));
        QTRY_VERIFY(!QGuiApplication::clipboard()->text().isEmpty());
        const QString text = QGuiApplication::clipboard()->text();
        // Checked on the raw text, because parsing drops spacing and key order. It fixes an indent
        // of two spaces and "platform" as the first key.
        QVERIFY2(text.startsWith(QLatin1String("{\n  \"platform\": ")), qPrintable(text.left(40)));
        const QJsonObject json = QJsonDocument::fromJson(text.toUtf8()).object();
        // This also proves that the text is valid JSON: fromJson() gives a null document for
        // malformed input, whose object is empty and contains no key.
        QVERIFY(json.contains(QLatin1String("events")));
    }

    void theSwitches_data()
    {
        // One key serves three lookups: the entry in the store, the property of AppSettings, and,
        // with "Switch" appended, the object name on the page. "audioTags" thus leads to the item
        // "audioTagsSwitch".
        QTest::addColumn<QString>("key");
        QTest::newRow("notifications") << "notifyTransfers";
        QTest::newRow("tags in audio files") << "audioTags";
        QTest::newRow("yt-dlp when the server cannot") << "ytDlpFallback";
    }

    // Each switch writes its setting, by mouse and by keyboard, and follows a change made elsewhere.
    void theSwitches()
    {
        QFETCH(QString, key);
        // A key that matches neither comparison goes to setNotifyTransfers(), so a new row in the
        // table needs a branch of its own here.
        const auto set = [&key](bool on) {
            AppSettings &settings = AppSettings::I();
            return runSync(key == QStringLiteral("audioTags")       ? settings.setAudioTags(on)
                           : key == QStringLiteral("ytDlpFallback") ? settings.setYtDlpFallback(on)
                                                                    : settings.setNotifyTransfers(on))
                .ok();
        };
        const auto current = [&key] { return AppSettings::I().property(key.toLatin1()).toBool(); };
        // Each row starts switched on, so the click must turn the switch off and the Return key
        // must turn it on again.
        QVERIFY(set(true));
        QmlHarness harness(1280, 1600);
        QQuickItem *root = harness.load("SettingsScreen {}");
        QQuickItem *toggle = root->findChild<QQuickItem *>(key + QStringLiteral("Switch"));
        QVERIFY(toggle);
        QVERIFY(toggle->property("checked").toBool());
        QmlHarness::click(toggle);
        // The store keeps text, so the boolean is compared as the string "false".
        QTRY_COMPARE(m_store->value(key), std::optional<QString>(QStringLiteral("false")));
        QVERIFY(!current());
        QVERIFY(!toggle->property("checked").toBool());

        root->forceActiveFocus(); // the click left it focused by the mouse
        // Qt Quick Controls sets visualFocus only when focus arrives by a keyboard reason such as
        // Tab. Focus therefore moves to the root first and comes back as if by Tab; the focus ring
        // is then expected to show.
        toggle->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(toggle->property("visualFocus").toBool());
        QVERIFY(QmlHarness::findVisible(toggle, QStringLiteral("focusRing")));
        harness.shot(QStringLiteral("settings-focus-") + key);
        QTest::keyClick(toggle->window(), Qt::Key_Return);
        QTRY_COMPARE(m_store->value(key), std::optional<QString>(QStringLiteral("true")));
        QVERIFY(toggle->property("checked").toBool());
        // Changes the setting past the page, to show that the switch follows AppSettings and not
        // just its own clicks. The last line turns it on again, as it was at the start of the row.
        QVERIFY(set(false));
        QTRY_VERIFY(!toggle->property("checked").toBool());
        QVERIFY(set(true));
    }

    // The page asks yt-dlp for its version as it opens; a page closed before the answer leaves
    // no yt-dlp running behind it, while the settings themselves stay.
    void aClosedPageLeavesNoYtDlpRunning()
    {
        QTemporaryDir dir;
        const QString args = dir.filePath(QStringLiteral("args"));
        qputenv("SONIVRA_YT_DLP", TestFiles::fromBuild(QStringLiteral(FIXTURES "/yt-dlp/fake-yt-dlp")).toUtf8());
        qputenv("FAKE_YTDLP_ARGS", args.toUtf8());
        qputenv("FAKE_YTDLP_MODE", "hang");
        // Declared before the harness, so it runs after the harness is destroyed: the variables
        // stay set for as long as the page can still start the program.
        const auto unset = qScopeGuard([] {
            for (const char *name : {"SONIVRA_YT_DLP", "FAKE_YTDLP_ARGS", "FAKE_YTDLP_MODE"})
                qunsetenv(name);
        });
        QmlHarness harness;
        // The Loader lets the test destroy the page alone, by clearing "active", while the window
        // and the engine live on.
        QQuickItem *root = harness.load("Loader { sourceComponent: SettingsScreen {} }");
        // The newline marks the number as fully written. Without it a read during the write could
        // take "12" for a process 1234.
        QTRY_VERIFY(TestFiles::readAll(args + QStringLiteral(".pid")).endsWith('\n'));
        const int pid = TestFiles::readAll(args + QStringLiteral(".pid")).trimmed().toInt();
        // Signal 0 is not delivered; kill() only reports whether the process exists. The test pid
        // > 0 comes first because toInt() gives 0 for unreadable text, and kill(0, ...) would
        // address the test's own process group.
        QVERIFY(pid > 0 && ::kill(pid, 0) == 0);
        // A QPointer turns null when its object is deleted, which is what lets the later check
        // show that the state outlived the page.
        QPointer<SettingsScreenState> state =
            root->property("item").value<QQuickItem *>()->property("screenState").value<SettingsScreenState *>();
        QVERIFY(state);

        root->setProperty("active", false);
        // An ended process still counts as existing until its parent has collected it, so this
        // waits for both the end and the collecting.
        QTRY_COMPARE(::kill(pid, 0), -1);
        QVERIFY(state); // one per window: it outlives the page
        QVERIFY(!state->property("ytDlpKnown").toBool()); // an ended look is not "negăsit"
    }

    void whichYtDlp_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("versionText");
        QTest::addColumn<bool>("updatable");
        QTest::addColumn<QString>("source"); // what the page says of where it came from
        const QString byHand = QStringLiteral("Pus de tine. Se actualizează cu „yt-dlp -U”, care verifică doar suma de control.");
        QTest::newRow("a standalone release") << "zip" << "Versiunea 2023.03.04" << true << byHand;
        QTest::newRow("installed by a package manager") << "script" << "Versiunea 2023.03.04" << false << QString();
        QTest::newRow("none") << "missing" << "Versiunea negăsit" << false << QString();
    }

    void whichYtDlp()
    {
        QFETCH(QString, kind);
        QFETCH(bool, updatable);
        // For "missing" the path lies in a folder that is never created, so the variable is set
        // but names no program.
        const QString program = kind == QStringLiteral("missing") ? m_programs.filePath(QStringLiteral("nowhere/yt-dlp"))
                                                                  : ytDlp(kind, kind == QStringLiteral("zip"));
        qputenv("SONIVRA_YT_DLP", program.toLocal8Bit());
        QmlHarness harness;
        QQuickItem *root = harness.load("SettingsScreen {}");
        // The version is asked for asynchronously. Waiting until the placeholder is gone covers
        // found and not found alike, and the next line compares the final text with the row.
        QTRY_VERIFY(root->findChild<QQuickItem *>("ytDlpVersion")->property("text").toString() != QStringLiteral("Se verifică…"));
        QTEST(root->findChild<QQuickItem *>("ytDlpVersion")->property("text").toString(), "versionText");
        // The page shows the path with links resolved, so the expected one is resolved too; the
        // temporary folder may itself be reached through a link. With no program the path is
        // empty.
        QCOMPARE(root->findChild<QQuickItem *>("ytDlpPath")->property("text").toString(),
                 kind == QStringLiteral("missing") ? QString() : QFileInfo(program).canonicalFilePath());
        QCOMPARE(QmlHarness::findVisible(root, "updateYtDlpButton") != nullptr, updatable);
        QQuickItem *source = QmlHarness::findVisible(root, "ytDlpSource");
        // A hidden note counts as an empty text, which is what the rows without a source expect.
        QTEST(source ? source->property("text").toString() : QString(), "source");
        qunsetenv("SONIVRA_YT_DLP");
    }

    // "Actualizează yt-dlp": its output shown as it comes, then the new version; a failure explained.
    void updatingYtDlp()
    {
        // Built with the archive bytes, because the page offers its update button for that kind
        // only.
        const QString program = ytDlp(QStringLiteral("updating"), true);
        const QString dir = QFileInfo(program).absolutePath();
        // The script tests only for existence, so an empty file is enough to make "-U" fail.
        TestFiles::write(dir + QStringLiteral("/fail"), "");
        qputenv("SONIVRA_YT_DLP", program.toLocal8Bit());
        const auto unset = qScopeGuard([] { qunsetenv("SONIVRA_YT_DLP"); }); // whatever happens here
        QmlHarness harness(1280, 1600);
        QQuickItem *root = harness.load("SettingsScreen {}");
        QTRY_VERIFY(QmlHarness::findVisible(root, "updateYtDlpButton"));

        QmlHarness::click(QmlHarness::findVisible(root, "updateYtDlpButton"));
        // The failure can arrive before the updating state is ever observed, so either one proves
        // that the click was taken.
        QTRY_VERIFY(root->property("screenState").value<SettingsScreenState *>()->property("ytDlpUpdating").toBool()
                    || QmlHarness::findVisible(root, "ytDlpError"));
        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::findVisible(root, "ytDlpError"), 20000);
        // The page gives its own explanation instead of the raw error: "Unable to write to"
        // becomes a message about not being allowed to replace the program. The program's own
        // words remain in the output, checked next.
        QCOMPARE(root->findChild<QQuickItem *>("ytDlpError")->property("message").toString(),
                 QStringLiteral("Actualizarea yt-dlp a eșuat: nu am voie să înlocuiesc programul în folderul lui."));
        const QString failedOutput = root->findChild<QQuickItem *>("ytDlpOutput")->property("text").toString();
        QVERIFY2(failedOutput.contains(QStringLiteral("ERROR: Unable to write to ")), qPrintable(failedOutput));
        QCOMPARE(root->findChild<QQuickItem *>("ytDlpVersion")->property("text").toString(), QStringLiteral("Versiunea 2023.03.04"));

        // The same script succeeds from here on: "-U" writes 2026.12.01 to the version file, and
        // the page has to read the version again to show it.
        QFile::remove(dir + QStringLiteral("/fail"));
        QmlHarness::click(QmlHarness::findVisible(root, "updateYtDlpButton"));
        QTRY_COMPARE(root->findChild<QQuickItem *>("ytDlpVersion")->property("text").toString(), QStringLiteral("Versiunea 2026.12.01"));
        QVERIFY(!QmlHarness::findVisible(root, "ytDlpError"));
        // Each redraw of a progress line is a line of its own.
        QCOMPARE(root->findChild<QQuickItem *>("ytDlpOutput")->property("text").toString(),
                 QStringLiteral("Current version: 2023.03.04\nLatest version: 2026.12.01\nUpdating to 2026.12.01 ...\n"
                                "Updated yt-dlp to 2026.12.01"));
    }

    // A distribution's yt-dlp: "Instalează yt-dlp actual" downloads the signed release, shows its
    // progress, and the page then shows the installed one, which "Actualizează yt-dlp" can update.
    // A release signed by another key installs nothing and says so.
    void installingACurrentYtDlp()
    {
        TestServer server;
        const auto fixture = [](const QString &name) {
            return TestFiles::readAll(TestFiles::fromBuild(QStringLiteral(FIXTURES "/yt-dlp-release/") + name));
        };
        server.bytes(QStringLiteral("/rel/SHA2-256SUMS"), fixture(QStringLiteral("SHA2-256SUMS")));
        // The list of sums is the right one, but its signature comes from another key, so the
        // first install has to stop at the signature.
        server.bytes(QStringLiteral("/rel/SHA2-256SUMS.sig"), fixture(QStringLiteral("SHA2-256SUMS.other.sig")));
        server.bytes(QStringLiteral("/rel/") + YtDlpInstaller::releaseName(), fixture(QStringLiteral("release")),
                     {.chunkSize = 4, .pause = std::chrono::milliseconds(60)}); // slow enough to be seen
        // The test's own data folder (Qt's test mode), emptied before and after.
        const QDir installed = QFileInfo(YtDlpProgram::installedPath()).dir();
        // A program left by an earlier run would be found as the installed one, and the page would
        // then not start from the distribution's.
        QDir(installed).removeRecursively();
        const auto removeInstalled = qScopeGuard([installed] { QDir(installed).removeRecursively(); });
        // The variable would decide which program is used; without it the lookup goes on to the
        // installed path and to PATH.
        qunsetenv("SONIVRA_YT_DLP");
        const QByteArray path = qgetenv("PATH");
        const auto restorePath = qScopeGuard([path] { qputenv("PATH", path); });
        const QString distro = ytDlp(QStringLiteral("distro"), false);
        qputenv("PATH", QFileInfo(distro).absolutePath().toLocal8Bit() + ":" + path);

        QmlHarness harness(1280, 1800);
        QQuickItem *root = harness.load("SettingsScreen {}");
        auto *state = root->property("screenState").value<SettingsScreenState *>();
        // Points the installer at the test server and the test's key. This must happen before the
        // first click on install, and can happen only after loading, since the state is reached
        // through the page.
        state->m_ytDlpRelease = {server.url(QStringLiteral("/rel")),
                                 TestFiles::fromBuild(QStringLiteral(FIXTURES "/yt-dlp-release/release-key.asc"))};
        QTRY_VERIFY(root->findChild<QQuickItem *>("ytDlpVersion")->property("text").toString() != QStringLiteral("Se verifică…"));
        QTRY_VERIFY(QmlHarness::findVisible(root, "installYtDlpButton"));
        QVERIFY(QmlHarness::findVisible(root, "ytDlpInstallHint"));
        QVERIFY(!QmlHarness::findVisible(root, "updateYtDlpButton"));
        QCOMPARE(root->findChild<QQuickItem *>("ytDlpPath")->property("text").toString(), QFileInfo(distro).canonicalFilePath());

        QmlHarness::click(QmlHarness::findVisible(root, "installYtDlpButton"));
        // A missed click told apart from a slow check (the first gpgv of a cold machine).
        QTRY_VERIFY(state->property("ytDlpInstalling").toBool() || QmlHarness::findVisible(root, "ytDlpError"));
        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::findVisible(root, "ytDlpError"), 20000);
        QCOMPARE(root->findChild<QQuickItem *>("ytDlpError")->property("message").toString(),
                 QStringLiteral("Instalarea yt-dlp a eșuat: semnătura listei de sume nu este a echipei yt-dlp."));
        // A rejected signature must leave nothing behind at the installed path.
        QVERIFY(!QFile::exists(YtDlpProgram::installedPath()));

        // The same address now answers with the matching signature, so the second click differs
        // from the first in nothing else.
        server.bytes(QStringLiteral("/rel/SHA2-256SUMS.sig"), fixture(QStringLiteral("SHA2-256SUMS.sig")));
        // Created after the failed attempt, so the single message counted below belongs to the
        // install that succeeds.
        QSignalSpy snack(state, &SettingsScreenState::snack);
        QmlHarness::click(QmlHarness::findVisible(root, "installYtDlpButton"));
        QTRY_VERIFY(QmlHarness::findVisible(root, "ytDlpInstallProgress"));
        QVERIFY(!QmlHarness::findVisible(root, "installYtDlpButton"));
        QVERIFY(root->findChild<QQuickItem *>("ytDlpInstallProgress")->property("text").toString().startsWith(
            QStringLiteral("Se instalează yt-dlp… ")));
        // A value above 0.2 while the slow release is still arriving shows that the progress moves
        // during the download and does not just jump to the end.
        QTRY_VERIFY(state->property("ytDlpInstallProgress").toDouble() > 0.2);
        harness.shot(QStringLiteral("settings-installing-yt-dlp"));
        QTRY_COMPARE_WITH_TIMEOUT(root->findChild<QQuickItem *>("ytDlpVersion")->property("text").toString(),
                                  QStringLiteral("Versiunea 2026.12.01"), 60000); // gpgv and a slow release, under a sanitizer
        QCOMPARE(root->findChild<QQuickItem *>("ytDlpPath")->property("text").toString(), YtDlpProgram::installedPath());
        QCOMPARE(snack.size(), 1);
        QCOMPARE(snack.first().first().toString(), QStringLiteral("yt-dlp actual e instalat ✓"));
        QTRY_VERIFY(QmlHarness::findVisible(root, "updateYtDlpButton"));
        QVERIFY(!QmlHarness::findVisible(root, "installYtDlpButton"));
        QVERIFY(!QmlHarness::findVisible(root, "ytDlpError"));
        QVERIFY(QmlHarness::findVisible(root, "ytDlpSource")->property("text").toString().startsWith(QStringLiteral("Instalat de Sonivra.")));
        harness.shot(QStringLiteral("settings-yt-dlp-installed"));

        // Its update is the verified install, never "-U": here the release it already is.
        const QString release = QStringLiteral("/d/2026.12.01/");
        server.bytes(release + QStringLiteral("SHA2-256SUMS"), fixture(QStringLiteral("SHA2-256SUMS")));
        server.bytes(release + YtDlpInstaller::releaseName(), fixture(QStringLiteral("release")));
        state->m_ytDlpRelease.base = server.url(release);
        // Forgets the requests of the install, so that the check on the release address concerns
        // the update alone.
        server.clearReceived();
        snack.clear();
        QmlHarness::click(QmlHarness::findVisible(root, "updateYtDlpButton"));
        QTRY_COMPARE_WITH_TIMEOUT(snack.size(), 1, 20000);
        QCOMPARE(snack.first().first().toString(), QStringLiteral("yt-dlp e deja la zi (2026.12.01)"));
        // The release was served but never requested: the update recognised the installed program
        // as current without downloading it. The empty output in the next check shows that "-U"
        // was not run either.
        QVERIFY(server.receivedAt(release + YtDlpInstaller::releaseName()).isEmpty());
        QCOMPARE(root->findChild<QQuickItem *>("ytDlpOutput")->property("text").toString(), QString());
        QVERIFY(!QmlHarness::findVisible(root, "ytDlpError"));
    }

    void copyAndOpenTheFolder()
    {
        // Uses the state object directly, without a page, so nothing has loaded the folder yet and
        // the unknown case can be tested first.
        SettingsScreenState state(AppSettings::I(), YtDlpInstaller::standard(ServiceAddresses::current()));
        QSignalSpy snack(&state, &SettingsScreenState::snack);

        // Not known yet: both do nothing.
        state.openFolder();
        state.copyPath();
        QCOMPARE(snack.size(), 0);

        QVERIFY(runSync(state.loadFolder()).ok());
        QCOMPARE(state.folderPath(), DownloadFolder::folderPath());
        state.copyPath();
        QCOMPARE(QGuiApplication::clipboard()->text(), state.folderPath());
        // takeFirst() also empties the spy, so the counts below start again from zero.
        QCOMPARE(snack.takeFirst().at(0).toString(), QStringLiteral("Cale copiată."));

        // A file manager that starts: no message.
        state.setProperty("fileManager", QStringLiteral("true"));
        // "true" is a command that does nothing and succeeds, so it stands for a file manager
        // without opening a window.
        state.openFolder();
        QCOMPARE(snack.size(), 0);
        // One that cannot: the path, for finding the folder by hand.
        state.setProperty("fileManager", QStringLiteral("/nonexistent/file-manager"));
        state.openFolder();
        // Checked without waiting: the failure to start has to be reported before openFolder()
        // returns.
        QCOMPARE(snack.size(), 1);
        QCOMPARE(snack.takeFirst().at(0).toString(), QStringLiteral("Folder: ") + state.folderPath());
    }
};

// The include that follows is needed because the Q_OBJECT class is declared in a .cpp file: its
// generated meta-object code has to be compiled here, after the class.
SONIVRA_QML_TEST_MAIN(TestSettingsScreen)
#include "tst_settings_screen.moc"
