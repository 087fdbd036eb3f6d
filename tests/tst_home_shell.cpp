#include "features/home/home_shell_state.h"
#include "features/lyrics/lyrics_screen_state.h"
#include "services/incoming/incoming_share.h"
#include "support/async_test.h"
#include "support/test_host.h"
#include "support/qml_harness.h"

#include <QGuiApplication>
#include <QPointer>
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

const QByteArray shellInStack = "StackView { initialItem: HomeShell {} }";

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
        auto *shell = root->findChild<HomeShellState *>();
        auto *rail = root->findChild<QQuickItem *>("navigationRail");
        auto *bar = root->findChild<QQuickItem *>("navigationBar");
        QVERIFY(rail->isVisible() && !bar->isVisible());

        shell->_select(2);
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
        auto *shell = root->findChild<HomeShellState *>();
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
        auto *shell = root->findChild<HomeShellState *>();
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
        QTRY_VERIFY(shell->libraryState());
        LoadCounter library;
        library.watch(shell->libraryState());
        QmlHarness::click(destination(QStringLiteral("Bibliotecă")));
        QTRY_COMPARE(library.loads, 1);
        QmlHarness::click(destination(QStringLiteral("YouTube")));
        QTRY_COMPARE(shell->selectedIndex(), 1);
        QCOMPARE(library.loads, 1);
        QmlHarness::click(destination(QStringLiteral("Bibliotecă")));
        QTRY_COMPARE(library.loads, 2);
    }

    void referenceFromTheLibraryGoesToTheLyricsPage()
    {
        QmlHarness harness;
        QQuickItem *root = harness.load(shellInStack);
        auto *shell = root->findChild<HomeShellState *>();
        // The shell's own lyrics page, as built: nothing set by hand.
        auto *lyrics = pageAt(root, 0)->property("screenState").value<LyricsScreenState *>();
        QVERIFY(lyrics);
        QCOMPARE(shell->lyricsState(), lyrics);
        shell->_select(4);
        // As the library page calls it.
        QJSValue handler = pageAt(root, 4)->property("useReferenceHandler").value<QJSValue>();
        QVERIFY(handler.isCallable());
        handler.call({QStringLiteral("https://cdn.example/ref.mp3"), QStringLiteral("ref.mp3")});
        QCOMPARE(lyrics->referenceUrl(), QStringLiteral("https://cdn.example/ref.mp3"));
        QCOMPARE(lyrics->referenceLabel(), QStringLiteral("ref.mp3"));
        QCOMPARE(shell->selectedIndex(), 0);
    }

    void sharedLinksSwitchToUniversal()
    {
        SharingHost links;
        links.initial = QStringLiteral("Uite: https://www.instagram.com/reel/1");
        runSync(IncomingShare::I().initialize());
        QmlHarness harness;
        QQuickItem *root = harness.load(shellInStack);
        auto *shell = root->findChild<HomeShellState *>();
        QCOMPARE(shell->selectedIndex(), 3); // a link waited at start

        shell->_select(1);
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
        shell->_select(0);
        QmlHarness::click(root->findChild<QQuickItem *>("settingsButton"));
        QTRY_VERIFY(!shell->property("shown").toBool());
        links.share(QStringLiteral("https://x.com/a/status/1"));
        QCOMPARE(shell->selectedIndex(), 0);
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
