/*
 * Loads the GlobalPlayer bar in a small QML window and checks it against the AppPlayer singleton,
 * with a test store behind it and a fake audio output. A click on the bar reaches the player,
 * which opens a source on the fake output; the tests then read the bar's items and the recorded
 * opens. Each test loads a new bar, but the player, the store and the output carry their state
 * over, so a test run alone or out of order starts from the wrong state.
 */
#include "services/player/app_player.h"
#include "support/async_test.h"
#include "support/fake_audio_output.h"
#include "support/qml_harness.h"
#include "support/test_store.h"

#include <QGuiApplication>
#include <QTest>

// The bar on the application's single player, whose output here is a fake one. The cases build on
// each other: empty, restored, failing, queue, closed.
class TestGlobalPlayer : public QObject {
    Q_OBJECT

    std::unique_ptr<TestStore> m_store;
    // Its opened list grows over the whole run, and sources put in failing are refused until a
    // test clears them.
    FakeAudioOutput m_output;

    // Relies on every loaded snippet naming the bar with this objectName; null if it is missing.
    static QQuickItem *bar(QmlHarness &harness) { return harness.root()->findChild<QQuickItem *>("bar"); }

private slots:
    void initTestCase()
    {
        m_store = std::make_unique<TestStore>();
        // The store and the output are in place before AppPlayer::I() is first used here. Index -1
        // means no current track.
        AudioOutput::install(&m_output);
        QCOMPARE(AppPlayer::I().index(), -1);
    }
    void cleanupTestCase()
    {
        // Uninstalled while m_output still exists, since the output is a member of this object and
        // the player is not.
        AudioOutput::install(nullptr);
        m_store.reset();
    }
    void cleanup() { SONIVRA_NO_QML_WARNINGS(); }

    void absentWithoutATrack()
    {
        QmlHarness harness(700, 400);
        QVERIFY(harness.load("Item { GlobalPlayer { objectName: 'bar'; width: 700 } }"));
        QVERIFY(!bar(harness)->isVisible());
        // A hidden item still keeps its implicit height, so a zero here is what stops a layout
        // from reserving room for the bar.
        QCOMPARE(bar(harness)->implicitHeight(), 0.0);
    }

    // A queue restored at start: the bar offers "Redă" and a disabled slider.
    void restoredQueue()
    {
        // The saved queue has to be stored before initialize() reads it. Its index counts from 0
        // and the bar from 1, so index 0 of two tracks reads "1 / 2".
        m_store->put(QString::fromLatin1(AppPlayer::queueKey),
                     QStringLiteral("{\"index\":0,\"tracks\":[{\"source\":\"/m/a.mp3\",\"title\":\"Prima melodie\",\"local\":true},"
                                    "{\"source\":\"/m/b.mp3\",\"title\":\"A doua\",\"local\":true}]}"));
        QVERIFY(runSync(AppPlayer::I().initialize()).ok());
        QmlHarness harness(700, 400);
        QVERIFY(harness.load("Item { GlobalPlayer { objectName: 'bar'; width: 700 } }"));
        QTRY_VERIFY(bar(harness)->isVisible());
        QVERIFY(bar(harness)->implicitHeight() > 0);
        QCOMPARE(QmlHarness::findVisible(harness.root(), "title")->property("text").toString(), QStringLiteral("Prima melodie"));
        QCOMPARE(QmlHarness::findVisible(harness.root(), "queuePosition")->property("text").toString(), QStringLiteral("1 / 2"));
        QCOMPARE(QmlHarness::findVisible(harness.root(), "playPauseButton")->property("tip").toString(), QStringLiteral("Redă"));
        QVERIFY(!QmlHarness::findVisible(harness.root(), "positionSlider")->isEnabled());
        QVERIFY(!QmlHarness::findVisible(harness.root(), "errorLine"));

        // "Redă" opens the track: the button turns to "Pauză".
        QmlHarness::click(QmlHarness::findVisible(harness.root(), "playPauseButton"));
        // Comparing the whole list also proves that restoring the queue opened nothing by itself.
        QTRY_COMPARE(m_output.opened, QStringList{"/m/a.mp3"});
        QTRY_COMPARE(QmlHarness::findVisible(harness.root(), "playPauseButton")->property("tip").toString(), QStringLiteral("Pauză"));
    }

    // A failed open: the message under the slider, the track still shown.
    void failedOpen()
    {
        // The current index is 0, so the next button moves to index 1, which is this file.
        m_output.failing << QStringLiteral("/m/b.mp3");
        QmlHarness harness(700, 400);
        QVERIFY(harness.load("Item { GlobalPlayer { objectName: 'bar'; width: 700 } }"));
        QmlHarness::click(QmlHarness::findVisible(harness.root(), "nextButton"));
        QQuickItem *error = nullptr;
        // The assignment sits inside the macro so that each retry searches again; the line is not
        // found until the open has failed.
        QTRY_VERIFY((error = QmlHarness::findVisible(harness.root(), "errorLine")));
        QCOMPARE(error->property("text").toString(), AppPlayer::openFailedMessage());
        QQuickItem *slider = QmlHarness::findVisible(harness.root(), "positionSlider");
        // Scene y grows downwards, so a larger value means lower in the window.
        QVERIFY(error->mapToScene({0, 0}).y() > slider->mapToScene({0, 0}).y());
        QCOMPARE(QmlHarness::findVisible(harness.root(), "title")->property("text").toString(), QStringLiteral("A doua"));
    }

    // The queue sheet: a row per track; choosing one plays it.
    void queueSheet()
    {
        m_output.failing.clear();
        QmlHarness harness(700, 500);
        QVERIFY(harness.load("Item { GlobalPlayer { objectName: 'bar'; width: 700; y: 300 } }"));
        QmlHarness::click(QmlHarness::findVisible(harness.root(), "titleArea"));
        QList<QQuickItem *> rows;
        // Searched from the window's content item, as the sheet need not lie under the loaded
        // root.
        QTRY_COMPARE((rows = QmlHarness::named(harness.window().contentItem(), "queueRow")).size(), 2);
        QTest::qWait(300);
        QmlHarness::click(rows.first());
        // The failed open left index 1 current, so reaching 0 shows that the click on the row took
        // effect.
        QTRY_COMPARE(AppPlayer::I().index(), 0);
        QTRY_COMPARE(m_output.opened.last(), QStringLiteral("/m/a.mp3"));
    }

    void closing()
    {
        QmlHarness harness(700, 400);
        QVERIFY(harness.load("Item { GlobalPlayer { objectName: 'bar'; width: 700 } }"));
        // Visible at once, without a wait, because the queue from the earlier tests is still in
        // the player.
        QVERIFY(bar(harness)->isVisible());
        QmlHarness::click(QmlHarness::findVisible(harness.root(), "closeButton"));
        QTRY_VERIFY(!bar(harness)->isVisible());
        // Closing also removes the saved queue, so the next start has nothing to restore.
        QTRY_VERIFY(!m_store->value(QString::fromLatin1(AppPlayer::queueKey)));
    }
};

SONIVRA_QML_TEST_MAIN(TestGlobalPlayer)
#include "tst_global_player.moc"
