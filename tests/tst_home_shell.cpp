#include "features/home/home_shell_state.h"
#include "features/library/library_screen_state.h"
#include "features/lyrics/lyrics_screen_state.h"
#include "features/youtube/youtube_screen_state.h"
#include "services/downloads/download_folder.h"
#include "services/incoming/incoming_share.h"
#include "support/async_test.h"
#include "support/test_host.h"
#include "support/qml_harness.h"
#include "support/test_files.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <unistd.h>
#include <QTest>

namespace {

// How many loads the library page's state has started.
struct LoadCounter {
    int loads = 0;
    bool was = false;
    void watch(LibraryScreenState *state)
    {
        QObject::connect(state, &LibraryScreenState::changed, state, [this, state] {
            if (state->loading() && !was)
                ++loads;
            was = state->loading();
        });
    }
};

// The host hands in links on the real incoming-share channel.
struct SharingHost : TestHost {
    QString initial;
    int takes = 0;
    SharingHost()
    {
        handlers[channel] = [this](const QByteArray &) {
            ++takes;
            return MethodChannel::encodeSuccess(std::exchange(initial, QString()));
        };
    }
    ~SharingHost() override
    {
        send(channel, QStringLiteral("sharedText"), QString()); // the next test starts without a link
    }
    void share(const QString &text) { send(channel, QStringLiteral("sharedText"), text); }
    static inline const QString channel = QStringLiteral("sonivra/incoming");
};

const QByteArray shellInStack = "PageStack { initialItem: SonivraHome {} }";

// A drag from another program entering the window, then dropped in the middle of it.
// False when the window would not take it.
bool dropOn(QQuickWindow &window, const QList<QUrl> &urls, const QString &text = {}, const std::function<void()> &whileOver = {})
{
    QMimeData data;
    if (!urls.isEmpty())
        data.setUrls(urls);
    if (!text.isEmpty())
        data.setText(text);
    const QPoint at(window.width() / 2, window.height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &move);
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(&window, &leave);
        return false;
    }
    if (whileOver)
        whileOver();
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}

} // namespace

class TestHomeShell : public QObject {
    Q_OBJECT

    // The page itself; a page made on its first showing is null until then.
    static QQuickItem *pageAt(QQuickItem *root, int index)
    {
        auto *pages = root->findChild<QQuickItem *>("pages");
        QQuickItem *child = pages ? pages->childItems().value(index) : nullptr;
        if (child && child->inherits("QQuickLoader"))
            return child->property("item").value<QQuickItem *>();
        return child;
    }

private slots:
    void cleanup()
    {
        SONIVRA_NO_QML_WARNINGS();
    }

    // Across 850 pixels the rail and the bottom bar trade places; the selection and the very same
    // page objects (with whatever they hold) stay.
    void crossing850KeepsPagesAndSelection()
    {
        QmlHarness harness(1280, 720);
        QQuickItem *root = harness.load(shellInStack);
        QVERIFY(root);
        auto *shell = QmlHarness::stateOf<HomeShellState>(root, QStringLiteral("homeShell"));
        auto *rail = root->findChild<QQuickItem *>("navigationRail");
        auto *bar = root->findChild<QQuickItem *>("navigationBar");
        QVERIFY(rail->isVisible() && !bar->isVisible());

        shell->select(2);
        QPointer<QQuickItem> tiktok = pageAt(root, 2);
        QVERIFY(tiktok && tiktok->isVisible());
        tiktok->setProperty("userInput", QStringLiteral("https://vm.tiktok.com/abc"));

        for (int width : {849, 850, 700, 1280}) {
            harness.resize(width, 720);
            QTRY_COMPARE(rail->isVisible(), width >= 850);
            QCOMPARE(bar->isVisible(), width < 850);
            QCOMPARE(shell->selectedIndex(), 2);
            QCOMPARE(pageAt(root, 2), tiktok.data());
            QVERIFY(tiktok->isVisible());
            QCOMPARE(tiktok->property("userInput").toString(), QStringLiteral("https://vm.tiktok.com/abc"));
        }
    }

    // Above a text scale of 1.4 only the chosen destination of the bottom bar keeps its label.
    void bottomBarLabelsFollowTheTextScale()
    {
        QmlHarness harness(700, 720);
        QQuickItem *root = harness.load(shellInStack);
        auto *shell = QmlHarness::stateOf<HomeShellState>(root, QStringLiteral("homeShell"));
        auto labelled = [&] {
            QStringList names;
            auto *bar = root->findChild<QQuickItem *>("navigationBar");
            for (QQuickItem *d : QmlHarness::items(bar))
                if (d->property("showLabel").toBool() && d->property("label").isValid())
                    names << d->property("label").toString();
            return names;
        };
        QCOMPARE(labelled().size(), 5);
        shell->setProperty("textScaleFactor", 1.5);
        QCOMPARE(labelled(), QStringList{QStringLiteral("Versuri")});
    }

    void choosingTheLibraryReloadsItEachTime()
    {
        QmlHarness harness(1280, 720);
        QQuickItem *root = harness.load(shellInStack);
        auto *shell = QmlHarness::stateOf<HomeShellState>(root, QStringLiteral("homeShell"));
        auto destination = [&](const QString &label) -> QQuickItem * {
            auto *rail = root->findChild<QQuickItem *>("navigationRail");
            for (QQuickItem *d : QmlHarness::items(rail))
                if (d->property("label").toString() == label && d->property("glyph").isValid())
                    return d;
            return nullptr;
        };
        // Made on its first showing, when it loads by itself; every later choice loads again.
        QmlHarness::click(destination(QStringLiteral("Bibliotecă")));
        QTRY_COMPARE(shell->selectedIndex(), 4);
        LibraryScreenState *libraryState = nullptr;
        QTRY_VERIFY((libraryState = pageAt(root, 4) ? pageAt(root, 4)->property("screenState").value<LibraryScreenState *>() : nullptr));
        LoadCounter library;
        library.watch(libraryState);
        QmlHarness::click(destination(QStringLiteral("Bibliotecă")));
        QTRY_COMPARE(library.loads, 1);
        QmlHarness::click(destination(QStringLiteral("YouTube")));
        QTRY_COMPARE(shell->selectedIndex(), 1);
        QCOMPARE(library.loads, 1);
        QmlHarness::click(destination(QStringLiteral("Bibliotecă")));
        QTRY_COMPARE(library.loads, 2);
    }

    // A snack bar rises above what the shell keeps at the bottom (here the bottom bar of a narrow
    // window; the player bar is counted the same way), and comes down to the edge while a page
    // covers the shell.
    void snackBarsStayAboveTheBottomBars()
    {
        QmlHarness harness(600, 800);
        QQuickItem *root = harness.load("Item {\n"
                                        "  PageStack { id: stack; objectName: 'stack'; anchors.fill: parent; initialItem: SonivraHome {} }\n"
                                        "  SnackBar { id: bar }\n"
                                        "  Connections { target: Snack; function onRequested(text) { bar.show(text) } } }");
        QVERIFY(root);
        QQuickItem *navigation = QmlHarness::findVisible(root, QStringLiteral("navigationBar"));
        QVERIFY(navigation);
        QQuickItem *bar = root->findChild<QQuickItem *>(QStringLiteral("snackBar"));
        const auto sceneRect = [](QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
        QMetaObject::invokeMethod(bar, "show", Q_ARG(QVariant, QStringLiteral("Salvat în folderul Sonivra ✓")));
        QTRY_VERIFY(bar->property("opacity").toDouble() == 1.0);
        QTRY_VERIFY2(sceneRect(bar).bottom() <= sceneRect(navigation).top(),
                     qPrintable(QStringLiteral("%1 > %2").arg(sceneRect(bar).bottom()).arg(sceneRect(navigation).top())));

        QmlHarness::click(root->findChild<QQuickItem *>("settingsButton"));
        QTRY_COMPARE(root->findChild<QQuickItem *>(QStringLiteral("stack"))->property("depth").toInt(), 2);
        QMetaObject::invokeMethod(bar, "show", Q_ARG(QVariant, QStringLiteral("Setări salvate")));
        QTRY_VERIFY(sceneRect(bar).bottom() > sceneRect(navigation).top());
        QTRY_COMPARE(sceneRect(bar).bottom(), 800.0 - 24);
    }

    void referenceFromTheLibraryGoesToTheLyricsPage()
    {
        QmlHarness harness;
        QQuickItem *root = harness.load(shellInStack);
        auto *shell = QmlHarness::stateOf<HomeShellState>(root, QStringLiteral("homeShell"));
        // The shell's own lyrics page, as built: nothing set by hand.
        auto *lyrics = pageAt(root, 0)->property("screenState").value<LyricsScreenState *>();
        QVERIFY(lyrics);
        shell->select(4);
        QTRY_VERIFY(pageAt(root, 4));
        // As the library's "Inspiră o melodie" ends: its state has the file's reference.
        auto *library = pageAt(root, 4)->property("screenState").value<LibraryScreenState *>();
        QVERIFY(library);
        emit library->referenceReady(QStringLiteral("https://cdn.example/ref.mp3"), QStringLiteral("ref.mp3"));
        QCOMPARE(lyrics->song()->referenceUrl(), QStringLiteral("https://cdn.example/ref.mp3"));
        QCOMPARE(lyrics->song()->referenceLabel(), QStringLiteral("ref.mp3"));
        QCOMPARE(shell->selectedIndex(), 0);
    }

    void sharedLinksSwitchToUniversal()
    {
        SharingHost links;
        links.initial = QStringLiteral("Uite: https://www.instagram.com/reel/1");
        runSync(IncomingShare::I().initialize());
        QmlHarness harness;
        QQuickItem *root = harness.load(shellInStack);
        auto *shell = QmlHarness::stateOf<HomeShellState>(root, QStringLiteral("homeShell"));
        QCOMPARE(shell->selectedIndex(), 3); // a link waited at start

        shell->select(1);
        links.share(QStringLiteral("https://www.instagram.com/reel/1")); // the same link: no change
        QCOMPARE(shell->selectedIndex(), 1);
        links.share(QStringLiteral("https://soundcloud.com/a/b"));
        QCOMPARE(shell->selectedIndex(), 3);
        // The Universal page took the link into its field.
        QQuickItem *universal = pageAt(root, 3);
        QVERIFY(universal);
        QTRY_COMPARE(universal->findChild<QQuickItem *>(QStringLiteral("linkField"))->property("text").toString(),
                     QStringLiteral("https://soundcloud.com/a/b"));

        // Coming back to the foreground asks for a link shared meanwhile.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_COMPARE(links.takes, 2);

        // While a page covers the shell, a new link does not switch pages under it.
        shell->select(0);
        QmlHarness::click(root->findChild<QQuickItem *>("settingsButton"));
        QTRY_VERIFY(!shell->property("shown").toBool());
        links.share(QStringLiteral("https://x.com/a/status/1"));
        QCOMPARE(shell->selectedIndex(), 0);
    }

    // A dropped link goes to the page that handles it, in its field, with the keyboard there.
    void droppedLinksGoToTheirPage()
    {
        QmlHarness harness;
        QQuickItem *root = harness.load(shellInStack);
        auto *shell = QmlHarness::stateOf<HomeShellState>(root, QStringLiteral("homeShell"));
        struct Case {
            QList<QUrl> urls;
            QString text;
            int page;
            QString link;
        };
        const QList<Case> cases{
            {{QUrl(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=5"))}, {}, HomeShellState::Youtube,
             QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=5")},
            {{}, QStringLiteral("ascultă asta: https://youtu.be/dQw4w9WgXcQ !"), HomeShellState::Youtube, QStringLiteral("https://youtu.be/dQw4w9WgXcQ")},
            {{}, QStringLiteral("https://www.tiktok.com/@a/video/123"), HomeShellState::Tiktok, QStringLiteral("https://www.tiktok.com/@a/video/123")},
            {{QUrl(QStringLiteral("https://soundcloud.com/a/b"))}, {}, HomeShellState::Universal, QStringLiteral("https://soundcloud.com/a/b")},
            // A host that only ends like the platform's is another site.
            {{QUrl(QStringLiteral("https://notyoutube.com/watch?v=x"))}, {}, HomeShellState::Universal, QStringLiteral("https://notyoutube.com/watch?v=x")},
        };
        for (const Case &c : cases) {
            shell->select(HomeShellState::Lyrics);
            QVERIFY(dropOn(harness.window(), c.urls, c.text));
            QCOMPARE(shell->selectedIndex(), c.page);
            QQuickItem *field = QmlHarness::findVisible(pageAt(root, c.page), QStringLiteral("linkField"));
            QVERIFY(field);
            QCOMPARE(field->property("text").toString(), c.link);
            QTRY_VERIFY(field->hasActiveFocus());
        }
        // A playlist's own page opens the YouTube page in its playlist mode.
        QVERIFY(dropOn(harness.window(), {QUrl(QStringLiteral("https://www.youtube.com/playlist?list=PLx1"))}, {},
                       [&harness] { harness.shot(QStringLiteral("drop-over")); }));
        QCOMPARE(pageAt(root, HomeShellState::Youtube)->property("screenState").value<YoutubeScreenState *>()->mode(), YoutubeScreenState::List);

        // Text without a secure link is not taken at all.
        shell->select(HomeShellState::Lyrics);
        QVERIFY(!dropOn(harness.window(), {}, QStringLiteral("doar niște cuvinte")));
        QVERIFY(!dropOn(harness.window(), {QUrl(QStringLiteral("http://example.com/a.mp3"))}));
        QCOMPARE(shell->selectedIndex(), int(HomeShellState::Lyrics));
    }

    // Dropped audio and video files are copied into the folder (never over a file there) and the
    // library shows them; anything else is named in the message and left where it is.
    void droppedFilesAreCopiedIntoTheFolder()
    {
        QTemporaryDir elsewhere;
        const QDir folder = DownloadFolder::sonivraDir();
        const auto removeOurs = [&folder] {
            for (const QString &name : folder.entryList({QStringLiteral("Cântec*"), QStringLiteral("fără*")}, QDir::Files))
                QFile::remove(folder.filePath(name));
        };
        removeOurs(); // what an earlier run left
        const QByteArray song = QByteArray("ID3") + TestFiles::pattern(300 * 1024);
        const QByteArray already = QByteArray("ID3") + TestFiles::pattern(1000, 3);
        TestFiles::write(folder.filePath(QStringLiteral("Cântec de vară.mp3")), already);
        TestFiles::write(elsewhere.filePath(QStringLiteral("Cântec de vară.mp3")), song);
        TestFiles::write(elsewhere.filePath(QStringLiteral("fără extensie")), song);
        TestFiles::write(elsewhere.filePath(QStringLiteral("poză.mp3")), QByteArray("\x89PNG\r\n\x1a\n", 8) + TestFiles::pattern(100));

        QmlHarness harness;
        QQuickItem *root = harness.load(shellInStack);
        auto *shell = QmlHarness::stateOf<HomeShellState>(root, QStringLiteral("homeShell"));
        QSignalSpy snacks(shell, &HomeShellState::snack);
        QVERIFY(dropOn(harness.window(), {QUrl::fromLocalFile(elsewhere.filePath(QStringLiteral("Cântec de vară.mp3"))),
                                          QUrl::fromLocalFile(elsewhere.filePath(QStringLiteral("poză.mp3"))),
                                          QUrl::fromLocalFile(elsewhere.filePath(QStringLiteral("fără extensie")))}));
        QTRY_COMPARE(snacks.size(), 1);
        QCOMPARE(snacks.first().first().toString(),
                 QStringLiteral("2 fișiere copiate în folderul Sonivra. Nu este un fișier audio sau video: poză.mp3"));
        QCOMPARE(TestFiles::readAll(folder.filePath(QStringLiteral("Cântec de vară.mp3"))), already);
        QCOMPARE(TestFiles::readAll(folder.filePath(QStringLiteral("Cântec de vară (2).mp3"))), song);
        QCOMPARE(TestFiles::readAll(folder.filePath(QStringLiteral("fără extensie.mp3"))), song);
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("poză.mp3"))));
        QVERIFY(folder.entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).isEmpty());
        QCOMPARE(shell->selectedIndex(), int(HomeShellState::Library));

        // The library lists the copy.
        LibraryScreenState *libraryState = nullptr;
        QTRY_VERIFY((libraryState = pageAt(root, 4) ? pageAt(root, 4)->property("screenState").value<LibraryScreenState *>() : nullptr));
        const auto listed = [libraryState] {
            QStringList names;
            LibraryModel *files = libraryState->files();
            for (int i = 0; i < files->rowCount(); ++i)
                names << files->data(files->index(i), LibraryModel::NameRole).toString();
            return names;
        };
        QTRY_VERIFY2(listed().contains(QStringLiteral("Cântec de vară (2).mp3")), qPrintable(listed().join(u',')));

        // A file already in the folder is not copied again.
        QVERIFY(dropOn(harness.window(), {QUrl::fromLocalFile(folder.filePath(QStringLiteral("Cântec de vară.mp3")))}));
        QTRY_COMPARE(snacks.size(), 2);
        QCOMPARE(snacks.last().first().toString(), QStringLiteral("Fișierul este deja în folderul Sonivra: Cântec de vară.mp3"));
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("Cântec de vară (3).mp3"))));
        removeOurs();
    }

    // A folder that cannot be written is said in the snack bar, not only in the diagnostics.
    void anUnwritableFolderIsSaid()
    {
        QTemporaryDir elsewhere;
        TestFiles::write(elsewhere.filePath(QStringLiteral("piesă.mp3")), QByteArray("ID3") + TestFiles::pattern(1000));
        const QString path = DownloadFolder::sonivraDir().path();
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const bool immutable = geteuid() == 0 && QProcess::execute(QStringLiteral("chattr"), {"+i", path}) == 0;
        auto restore = qScopeGuard([&] {
            if (immutable)
                QProcess::execute(QStringLiteral("chattr"), {"-i", path});
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        QFile probe(DownloadFolder::sonivraDir().filePath(QStringLiteral("probe")));
        if (probe.open(QIODevice::WriteOnly))
            QSKIP("this machine cannot make a folder unwritable");
        HomeShellState shell(IncomingShare::I());
        QSignalSpy snacks(&shell, &HomeShellState::snack);
        QVERIFY(runSync(shell.importFiles({elsewhere.filePath(QStringLiteral("piesă.mp3"))})).ok());
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.first().first().toString(), QStringLiteral("Nu pot copia fișierul în folderul Sonivra: piesă.mp3"));
    }

    // The top bar opens the transfers and the settings pages; back returns to the shell.
    void topBarOpensPagesOnTop()
    {
        QmlHarness harness;
        QQuickItem *root = harness.load(shellInStack);
        for (const char *button : {"transfersButton", "settingsButton"}) {
            QmlHarness::click(root->findChild<QQuickItem *>(button));
            QTRY_COMPARE(root->property("depth").toInt(), 2);
            QTRY_VERIFY(!root->property("busy").toBool()); // a sliding page takes no clicks
            QQuickItem *back = QmlHarness::findVisible(root, QStringLiteral("backButton"));
            QVERIFY(back);
            QmlHarness::click(back);
            QTRY_COMPARE(root->property("depth").toInt(), 1);
            QTRY_VERIFY(!root->property("busy").toBool());
        }
    }

    // From the keyboard: Return on a top-bar button opens its page, and closing the page gives
    // the focus back to that button.
    void aClosedPageGivesTheFocusBackToItsOpener()
    {
        QmlHarness harness;
        QQuickItem *root = harness.load(shellInStack);
        auto *settings = root->findChild<QQuickItem *>("settingsButton");
        settings->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&harness.window(), Qt::Key_Return);
        QTRY_COMPARE(root->property("depth").toInt(), 2);
        QTRY_VERIFY(!root->property("busy").toBool());
        QQuickItem *back = QmlHarness::findVisible(root, QStringLiteral("backButton"));
        back->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&harness.window(), Qt::Key_Space);
        QTRY_COMPARE(root->property("depth").toInt(), 1);
        QTRY_VERIFY(settings->hasActiveFocus());
        QVERIFY(QmlHarness::findVisible(settings, QStringLiteral("focusRing")));
    }
};

SONIVRA_QML_TEST_MAIN(TestHomeShell)
#include "tst_home_shell.moc"
