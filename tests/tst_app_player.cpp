/*
 * Drives the player against a fake audio output and a real temporary store, and checks three
 * things together: the queue in memory, the sources the output opened, and the queue text left in
 * the store. Each test builds a fixture that initializes the player first, since a stored queue is
 * read there. Calls are run to their end with runSync, or started with runAsync where two of them
 * must overlap or the state in between matters.
 */
#include "services/player/app_player.h"
#include "support/async_test.h"
#include "support/fake_audio_output.h"
#include "support/test_store.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Each name serves as both title and file name, so "a" becomes the local track /music/a and a test
// can tell from the opened paths which track was reached.
QList<PlayerTrack> tracks(const QStringList &names)
{
    QList<PlayerTrack> list;
    for (const QString &name : names)
        list.append({QStringLiteral("/music/") + name, name, true});
    return list;
}

QStringList storedTitles(TestStore &store)
{
    QStringList titles;
    const auto text = store.value(QString::fromLatin1(AppPlayer::queueKey));
    // A missing or unparsable text gives an empty list rather than a failure, because indexing an
    // invalid JSON document yields an undefined value whose array is empty.
    for (const QJsonValue &t : QJsonDocument::fromJson(text.value_or(QString()).toUtf8())["tracks"].toArray())
        titles << t["title"].toString();
    return titles;
}

// A player and its fake output, started as start-up would.
struct Fixture {
    // The order of these members matters: the player is built from the output and the store, and
    // the model tester from the player's queue. They are destroyed in reverse, so nothing outlives
    // what it uses.
    TestStore store;
    FakeAudioOutput output;
    AppPlayer player{&output, store};
    // Checks the queue model's consistency on every change it signals, and reports a breach as a
    // failure of the running test.
    QAbstractItemModelTester queue{player.queue(), QAbstractItemModelTester::FailureReportingMode::QtTest};
    explicit Fixture(const std::optional<QString> &stored = std::nullopt)
    {
        // The text must be in place before initialize() reads it. put() writes to the inner store
        // directly, so it is neither delayed nor counted in writes.
        if (stored)
            store.put(QString::fromLatin1(AppPlayer::queueKey), *stored);
        if (!runSync(player.initialize()).ok())
            qFatal("initialize failed");
    }
};

} // namespace

class TestAppPlayer : public QObject {
    Q_OBJECT

private slots:
    void playTracksStartsAtTheClampedIndexAndPersists()
    {
        Fixture f;
        QVERIFY(runSync(f.player.playTracks({})).ok()); // nothing
        QCOMPARE(f.player.index(), -1);
        // Index 7 is past the end of three tracks, so it is clamped to 2 and only "c" is opened.
        QVERIFY(runSync(f.player.playTracks(tracks({"a", "b", "c"}), 7)).ok());
        QCOMPARE(f.player.index(), 2);
        QCOMPARE(f.output.opened, QStringList{"/music/c"});
        QVERIFY(f.player.playing());
        // Compared as raw text, so the order of the keys and the unquoted number and booleans are
        // part of what is checked, not only the values.
        QCOMPARE(f.store.value(QString::fromLatin1(AppPlayer::queueKey)).value(),
                 QStringLiteral("{\"index\":2,\"tracks\":[{\"source\":\"/music/a\",\"title\":\"a\",\"local\":true},"
                                "{\"source\":\"/music/b\",\"title\":\"b\",\"local\":true},"
                                "{\"source\":\"/music/c\",\"title\":\"c\",\"local\":true}]}"));
        QCOMPARE(f.player.playbackState().queueIndex, std::optional<int>(2));
        QCOMPARE(f.player.playbackState().controls.at(1), QStringLiteral("pause"));
    }

    // The first open is overtaken while its source is still starting: the second plays alone
    // and only its queue is stored.
    void twoQuickPlayTracks()
    {
        Fixture f;
        // Starting a source now takes 60 ms, which keeps the first call pending while the second
        // one is made.
        f.output.startTime = std::chrono::milliseconds(60);
        auto first = runAsync(f.player.playTracks(tracks({"first"})));
        QVERIFY(runSync(f.player.playTracks(tracks({"second"}))).ok());
        QTRY_VERIFY(first->done);
        QCOMPARE(f.player.current()->title, QStringLiteral("second"));
        QCOMPARE(f.output.opened.last(), QStringLiteral("/music/second"));
        QVERIFY(f.player.playing());
        QCOMPARE(storedTitles(f.store), QStringList{"second"});
        // One accepted write in total: the overtaken call did not store its queue even briefly,
        // which the final titles alone could not show.
        QCOMPARE(f.store.writes, 1);
    }

    void skipsAndCompletion()
    {
        Fixture f;
        QVERIFY(runSync(f.player.playTracks(tracks({"a", "b", "c"}))).ok());
        // On the first track "previous" restarts it.
        QVERIFY(runSync(f.player.skipToPrevious()).ok());
        QCOMPARE(f.output.seekedTo, 0);
        QCOMPARE(f.player.index(), 0);
        QCOMPARE(f.output.opened.size(), 1);

        f.output.finish(); // a middle… first track ends: the next one opens
        // finish() only reports the end of the track; the next one is opened by a coroutine that
        // completes later, so both checks have to poll.
        QTRY_COMPARE(f.player.index(), 1);
        QTRY_COMPARE(f.output.opened.last(), QStringLiteral("/music/b"));
        QVERIFY(runSync(f.player.skipToQueueItem(2)).ok());
        QCOMPARE(f.output.opened.last(), QStringLiteral("/music/c"));
        QVERIFY(runSync(f.player.skipToNext()).ok()); // past the end: nothing
        // The three opens are a, b and c. A skip past the end neither reopens the last track nor
        // wraps round to the first.
        QCOMPARE(f.output.opened.size(), 3);

        f.output.finish(); // the last track ends: stopped, queue kept
        QCOMPARE(f.output.state(), AudioOutput::State::stopped);
        QCOMPARE(f.player.index(), 2);
        QCOMPARE(f.player.tracks().size(), 3);
        QCOMPARE(f.player.queue()->count(), 3);
        QCOMPARE(f.player.playbackState().processingState, QStringLiteral("idle"));
        QVERIFY(!f.player.playing());

        // "play" on the loaded source resumes it instead of opening it again.
        QVERIFY(runSync(f.player.play()).ok());
        QCOMPARE(f.output.resumes, 1);
        QCOMPARE(f.output.opened.size(), 3);
    }

    void restore_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("firstLocal");
        const QString two = QStringLiteral("[{\"source\":\"/a.mp3\",\"title\":\"A\",\"local\":true},"
                                           "{\"source\":\"https://x/b\",\"title\":\"B\",\"local\":false}]");
        // Index 9 with two tracks is clamped to 1, the last one.
        QTest::newRow("index past the end") << "{\"index\":9,\"tracks\":" + two + "}" << 1 << true;
        QTest::newRow("negative index") << "{\"index\":-3,\"tracks\":" + two + "}" << 0 << true;
        // The text "true" is not the boolean true. The track is still restored, but it does not
        // count as local.
        QTest::newRow("local only when exactly true")
            << "{\"index\":0,\"tracks\":[{\"source\":\"https://x/a\",\"title\":\"A\",\"local\":\"true\"}]}" << 0 << false;
        QTest::newRow("no tracks") << "{\"index\":0,\"tracks\":[]}" << -1 << false;
        // From here on the whole queue is dropped, not repaired: a broken shape, a track without a
        // title, or an index that is absent or not whole leaves index -1 and no tracks.
        QTest::newRow("not JSON") << "{\"index\":" << -1 << false;
        QTest::newRow("a list") << "[1,2]" << -1 << false;
        QTest::newRow("tracks not a list") << "{\"index\":0,\"tracks\":{}}" << -1 << false;
        QTest::newRow("a track without a title") << "{\"index\":0,\"tracks\":[{\"source\":\"/a\"}]}" << -1 << false;
        QTest::newRow("a fractional index") << "{\"index\":0.5,\"tracks\":" + two + "}" << -1 << false;
        QTest::newRow("no index") << "{\"tracks\":" + two + "}" << -1 << false;
    }

    // Restoring never plays; a damaged queue is dropped without a word.
    void restore()
    {
        QFETCH(QString, stored);
        QFETCH(int, index);
        QFETCH(bool, firstLocal);
        Fixture f(stored);
        QCOMPARE(f.player.index(), index);
        // Checked before play() is called, so anything opened here would have come from restoring
        // alone.
        QVERIFY(f.output.opened.isEmpty());
        QVERIFY(!f.output.hasSource());
        QCOMPARE(f.player.error(), QString());
        if (index >= 0) {
            QCOMPARE(f.player.tracks().first().local, firstLocal);
            QCOMPARE(f.player.sessionItem().value("id").toString(), f.player.current()->source);
            // "play" opens the restored track from its start.
            QVERIFY(runSync(f.player.play()).ok());
            QCOMPARE(f.output.opened, QStringList{f.player.current()->source});
        } else {
            // With nothing restored, play() must still succeed and simply open nothing.
            QVERIFY(f.player.tracks().isEmpty());
            QVERIFY(runSync(f.player.play()).ok());
            QVERIFY(f.output.opened.isEmpty());
        }
    }

    void failedOpenKeepsTheQueueAndTheStoredOne()
    {
        Fixture f;
        QVERIFY(runSync(f.player.playTracks(tracks({"good"}))).ok());
        f.output.failing << QStringLiteral("/music/gone");
        QVERIFY(runSync(f.player.playTracks(tracks({"gone", "other"}))).ok());
        QCOMPARE(f.player.error(), AppPlayer::openFailedMessage());
        QCOMPARE(f.player.index(), 0);
        QCOMPARE(f.player.tracks().size(), 2);
        // The queue in memory has already moved on to the two new tracks, while the store keeps
        // the last queue whose track did open. A restart would therefore bring back "good".
        QCOMPARE(storedTitles(f.store), QStringList{"good"});
        // The next open clears the message.
        QVERIFY(runSync(f.player.skipToNext()).ok());
        QCOMPARE(f.player.error(), QString());
    }

    void playAfterAFailedOpenRetriesTheFailedTrack()
    {
        // A plays; B's file is gone. The output still holds A, as the real one does.
        Fixture f;
        QVERIFY(runSync(f.player.playTracks(tracks({"A"}))).ok());
        f.output.failing << QStringLiteral("/music/B");
        QVERIFY(runSync(f.player.playTracks(tracks({"B"}))).ok());
        QCOMPARE(f.player.error(), AppPlayer::openFailedMessage());
        QVERIFY(runSync(f.player.play()).ok());
        // No resume may happen although the output has a source loaded: that source belongs to the
        // previous queue, so play() has to try B again instead.
        QCOMPARE(f.output.resumes, 0); // A stays silent under B's title
        // The fake lists successful opens only, so neither failed attempt at B appears here.
        QCOMPARE(f.output.opened, QStringList{"/music/A"});
        QCOMPARE(f.player.error(), AppPlayer::openFailedMessage());
        // Once B can be played, "Redă" opens it.
        f.output.failing.clear();
        QVERIFY(runSync(f.player.play()).ok());
        QCOMPARE(f.output.opened, (QStringList{"/music/A", "/music/B"}));
        QCOMPARE(f.player.error(), QString());
    }

    void closePlayerForgetsEverything()
    {
        Fixture f;
        QVERIFY(runSync(f.player.playTracks(tracks({"a", "b"}))).ok());
        const int revision = f.player.revision();
        // Started without waiting, so that the next checks see the state right after the call,
        // before the event loop has run.
        auto closing = runAsync(f.player.closePlayer());
        // Empty at once, before the serialized step has run.
        QCOMPARE(f.player.index(), -1);
        QVERIFY(!f.player.hasCurrent());
        QVERIFY(f.player.revision() > revision);
        QTRY_VERIFY(closing->done);
        // The key itself is gone from the store, not replaced by an empty queue.
        QVERIFY(!f.store.value(QString::fromLatin1(AppPlayer::queueKey)));
        QCOMPARE(f.output.releases, 1);
        QCOMPARE(f.output.state(), AudioOutput::State::stopped);
        QVERIFY(f.player.sessionQueue().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAppPlayer)
#include "tst_app_player.moc"
