// The player on the real Qt Multimedia output: files made by ffmpeg, played headless.
#include "audio_player/qt_audio_output.h"
#include "services/player/app_player.h"
#include "support/async_test.h"
#include "support/media_fixtures.h"
#include "support/test_store.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestQtAudioOutput : public QObject {
    Q_OBJECT

private slots:
    // A short WAV plays to its end; after the last track the player stops and keeps its queue.
    void playsToTheEnd()
    {
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("ton.wav"));
        QVERIFY(MediaFixtures::tone(wav, 0.6));
        TestStore store;
        QtAudioOutput output;
        AppPlayer player(&output);
        QVERIFY(runSync(player.initialize()).ok());
        QSignalSpy states(&player, &AppPlayer::stateChanges);

        QVERIFY(runSync(player.playTracks({{wav, QStringLiteral("Ton"), true}})).ok());
        QCOMPARE(player.error(), QString());
        QVERIFY(player.playing());
        QTRY_VERIFY_WITH_TIMEOUT(player.trackDuration() > 500, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(states.contains(QVariantList{QVariant::fromValue(AudioOutput::State::completed)}), 10000);
        QTRY_VERIFY(!player.playing());
        QCOMPARE(player.index(), 0);
        QCOMPARE(player.tracks().size(), 1);
        QCOMPARE(player.position(), 0);
        QVERIFY(store.value(QString::fromLatin1(AppPlayer::queueKey)).has_value());
    }

    // A page's own output, apart from the application's: a looping one starts its source again
    // instead of ending, while the other output stays as it was.
    void aSeparateLoopingOutput()
    {
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("scurt.wav"));
        QVERIFY(MediaFixtures::tone(wav, 0.4));
        QtAudioOutput main;
        const std::unique_ptr<AudioOutput> own = main.another();
        QVERIFY(own && own.get() != &main);
        own->setLooping(true);
        QSignalSpy ends(own.get(), &AudioOutput::completed);
        qint64 highest = 0, wrapped = 0;
        connect(own.get(), &AudioOutput::positionChanged, this, [&](qint64 ms) {
            if (ms + 150 < highest)
                ++wrapped;
            highest = std::max(highest, ms);
        });
        QVERIFY(runSync(own->playFile(wav)).ok());
        QTRY_VERIFY_WITH_TIMEOUT(wrapped >= 2, 10000); // around at least twice
        QCOMPARE(own->state(), AudioOutput::State::playing);
        QCOMPARE(ends.size(), 0);
        QCOMPARE(main.state(), AudioOutput::State::stopped);
        QVERIFY(!main.hasSource());
        own->release();
    }

    // M4A needs the libav decoders; a missing file is a failed open with the player's message.
    void m4aAndAMissingFile()
    {
        QTemporaryDir dir;
        const QString m4a = dir.filePath(QStringLiteral("ton.m4a"));
        QVERIFY(MediaFixtures::tone(m4a, 2.0));
        TestStore store;
        QtAudioOutput output;
        AppPlayer player(&output);
        QVERIFY(runSync(player.initialize()).ok());
        QVERIFY(runSync(player.playTracks({{m4a, QStringLiteral("M4A"), true}})).ok());
        QCOMPARE(player.error(), QString());
        QVERIFY(player.playing());
        player.pause();
        QTRY_VERIFY(!player.playing());

        QVERIFY(runSync(player.playTracks({{dir.filePath(QStringLiteral("gone.mp3")), QStringLiteral("Gone"), true}})).ok());
        QCOMPARE(player.error(), AppPlayer::openFailedMessage());
        QVERIFY(!player.playing());
        QCOMPARE(player.currentTitle(), QStringLiteral("Gone"));
    }
};

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    TestQtAudioOutput test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_qt_audio_output.moc"
