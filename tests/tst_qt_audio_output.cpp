// The player on the real Qt Multimedia output: files made by ffmpeg, played headless.
#include "audio_player/qt_audio_output.h"
#include "services/downloads/download_folder.h"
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
        AppPlayer player(&output, Preferences::process());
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

    // What the library lists as sound plays here: M4A (with the libav decoders), the Ogg family
    // under each of its names.
    void formatsThatPlay_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("codec");
        QTest::newRow("m4a") << "ton.m4a" << QStringList{};
        QTest::newRow("ogg") << "ton.ogg" << QStringList{"-c:a", "libvorbis"};
        QTest::newRow("oga, as sound themes name it") << "ton.oga" << QStringList{"-c:a", "libvorbis", "-f", "ogg"};
        QTest::newRow("opus") << "ton.opus" << QStringList{"-c:a", "libopus"};
    }

    void formatsThatPlay()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, codec);
        QTemporaryDir dir;
        const QString file = dir.filePath(name);
        QVERIFY(MediaFixtures::tone(file, 2.0, codec));
        QVERIFY(DownloadFolder::audioExtensions().contains(QFileInfo(name).suffix()));
        TestStore store;
        QtAudioOutput output;
        AppPlayer player(&output, Preferences::process());
        QVERIFY(runSync(player.initialize()).ok());
        QVERIFY(runSync(player.playTracks({{file, name, true}})).ok());
        QCOMPARE(player.error(), QString());
        QVERIFY(player.playing());
        QTRY_VERIFY_WITH_TIMEOUT(player.trackDuration() > 1500, 5000);
        player.pause();
        QTRY_VERIFY(!player.playing());
    }

    // A missing file, and a picture under a sound's name, are failed opens under the name the
    // user chose: the queue stays on it, and no later end of the picture moves it on.
    void whatCannotBePlayed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a missing file") << "missing";
        QTest::newRow("a picture named .mp3") << "picture";
    }

    void whatCannotBePlayed()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("x.mp3"));
        if (kind == QStringLiteral("picture"))
            QVERIFY(MediaFixtures::make({"-f", "lavfi", "-i", "testsrc=size=320x240", "-frames:v", "1", "-c:v", "png", "-f", "image2", file}));
        const QString next = dir.filePath(QStringLiteral("next.wav"));
        QVERIFY(MediaFixtures::tone(next, 1.0));
        TestStore store;
        QtAudioOutput output;
        AppPlayer player(&output, Preferences::process());
        QVERIFY(runSync(player.initialize()).ok());
        QVERIFY(runSync(player.playTracks({{file, QStringLiteral("Fals"), true}, {next, QStringLiteral("Următorul"), true}})).ok());
        QCOMPARE(player.error(), AppPlayer::openFailedMessage());
        QVERIFY(!player.playing());
        QTest::qWait(1500); // a picture's "end" would come by now
        QCOMPARE(player.index(), 0);
        QCOMPARE(player.currentTitle(), QStringLiteral("Fals"));
        QCOMPARE(player.error(), AppPlayer::openFailedMessage());
        QVERIFY(!player.playing());
    }
};

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    TestQtAudioOutput test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_qt_audio_output.moc"
