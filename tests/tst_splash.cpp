#include "root/root.h"
#include "features/home/home_shell_state.h"
#include "features/splash/splash_screen_state.h"
#include "support/qml_harness.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

class TestSplash : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { SONIVRA_NO_QML_WARNINGS(); }

    void asksToGoHomeOnce()
    {
        SplashScreenState state;
        state.setDelay(20);
        QSignalSpy home(&state, &SplashScreenState::goHome);
        state.start();
        QTRY_COMPARE(home.size(), 1);
        state.finish();
        state.start();
        QTest::qWait(60);
        QCOMPARE(home.size(), 1);
    }

    void notWhenNoLongerShown()
    {
        SplashScreenState state;
        state.setDelay(20);
        QSignalSpy home(&state, &SplashScreenState::goHome);
        state.start();
        state.setProperty("shown", false);
        QTest::qWait(80);
        QCOMPARE(home.size(), 0);
    }

    // The root shows the splash, which gives way to exactly one home shell.
    void splashLeadsToOneHomeShell()
    {
        QmlHarness harness;
        QQuickItem *root = harness.load("MusicStudioApp { splashDuration: 100 }");
        QVERIFY(root);
        QVERIFY(root->findChild<SplashScreenState *>());
        QVERIFY(QmlHarness::named(root, QStringLiteral("homeShell")).isEmpty());
        QTRY_VERIFY(QmlHarness::stateOf<HomeShellState>(root, QStringLiteral("homeShell")));
        // The splash is gone once the fade has run, and nothing brings a second shell.
        QTRY_VERIFY(!root->findChild<SplashScreenState *>());
        QTest::qWait(200);
        QCOMPARE(QmlHarness::named(root, QStringLiteral("homeShell")).size(), 1);
        QCOMPARE(root->property("pages").value<QObject *>()->property("depth").toInt(), 1);
    }

    // The system's back action (Esc, the Back key) closes a page opened on top of the shell, and
    // never the shell itself.
    void backActionClosesPagesOnTop()
    {
        QmlHarness harness;
        QQuickItem *root = harness.load("MusicStudioApp { splashDuration: 10 }");
        QObject *pages = root->property("pages").value<QObject *>();
        QTRY_VERIFY(QmlHarness::stateOf<HomeShellState>(root, QStringLiteral("homeShell")));
        // A page sliding in or out takes no input: wait for the stack to settle, however slow the machine.
        QTRY_VERIFY(!pages->property("busy").toBool());
        QmlHarness::click(QmlHarness::findVisible(root, "settingsButton"));
        QTRY_COMPARE(pages->property("depth").toInt(), 2);
        QTRY_VERIFY(!pages->property("busy").toBool());
        QTest::keyClick(&harness.window(), Qt::Key_Escape);
        QTRY_COMPARE(pages->property("depth").toInt(), 1);
        QTRY_VERIFY(!pages->property("busy").toBool());
        QTest::keyClick(&harness.window(), Qt::Key_Back);
        QTest::qWait(100);
        QCOMPARE(pages->property("depth").toInt(), 1);
        QVERIFY(QmlHarness::stateOf<HomeShellState>(root, QStringLiteral("homeShell")));
    }

    // Closing the window's content before the time is up leaves no timer behind.
    void closedBeforeTheTime()
    {
        auto harness = std::make_unique<QmlHarness>();
        QQuickItem *root = harness->load("MusicStudioApp { splashDuration: 150 }");
        QPointer<SplashScreenState> splash = root->findChild<SplashScreenState *>();
        QVERIFY(splash);
        harness.reset();
        QVERIFY(!splash);
        QTest::qWait(250); // a leftover timer would touch freed memory here (ASan)
    }

    void theRealStartUp()
    {
        QmlHarness harness;
        QQmlEngine &engine = harness.engine();
        QQuickItem *root = Root::create(engine, harness.window().contentItem());
        QVERIFY(root);
        QCOMPARE(root->property("splashDuration").toInt(), 2100);
        delete root;
    }
};

SONIVRA_QML_TEST_MAIN(TestSplash)
#include "tst_splash.moc"
