// Reading aloud through Qt TextToSpeech with the flite engine (no daemon) on a sound server of
// the test's own: the states a page sees, the voice chosen for a language, the refusals.

#include "core/api_exception.h"
#include "support/sound_server.h"
#include "text_to_speech/qt_text_to_speech.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

class TestTextToSpeech : public QObject {
    Q_OBJECT

    std::unique_ptr<SoundServer> sound;

    static QString refusal(QtTextToSpeech &speech, const QString &locale)
    {
        try {
            speech.speak(QStringLiteral("Bună ziua"), locale, 0.45, 1.0);
        } catch (const Failure &failure) {
            return failure.message();
        }
        return QString();
    }

private slots:
    void initTestCase()
    {
        sound = std::make_unique<SoundServer>();
        QVERIFY2(sound->ready(), "no PulseAudio server could be started");
    }
    void cleanupTestCase() { sound.reset(); }

    // A lyric is read to its end; the next one is stopped as it starts; both say they ended.
    void readsAndStops()
    {
        QtTextToSpeech speech({QStringLiteral("flite")});
        QSignalSpy finished(&speech, &TextToSpeech::finished);
        QSignalSpy failed(&speech, &TextToSpeech::failed);
        speech.speak(QStringLiteral("Stars above the village."), QStringLiteral("en-US"), 0.45, 1.0);
        QCOMPARE(speech.engine(), QStringLiteral("flite"));
        QCOMPARE(speech.voiceLocale(), QStringLiteral("en-US"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(failed.size(), 0);

        // Same language, another country: the English voice. Stopped while it reads, it ends once.
        // (flite in Qt 6.4 may lose its audio on a second reading; it then ends as failed.)
        speech.speak(QStringLiteral("And the quiet in us, again and again and again."), QStringLiteral("en-GB"), 0.45, 1.0);
        QCOMPARE(speech.voiceLocale(), QStringLiteral("en-US"));
        QTest::qWait(1000); // stopping a reading that is still being set up trips flite
        speech.stop();
        QTRY_COMPARE(finished.size() + failed.size(), 2);
        QTest::qWait(500);
        QCOMPARE(finished.size() + failed.size(), 2);
    }

    // No voice for the language, no engine at all: a clear refusal, not silence.
    void refusals()
    {
        QtTextToSpeech flite({QStringLiteral("flite")});
        QCOMPARE(refusal(flite, QStringLiteral("ro-RO")), QStringLiteral("Nu există o voce pentru ro-RO."));
        QtTextToSpeech none({QStringLiteral("no-such-engine")});
        QCOMPARE(refusal(none, QStringLiteral("en-US")), QStringLiteral("Nu există un motor de voce pe acest sistem."));
    }
};

QTEST_MAIN(TestTextToSpeech)
#include "tst_text_to_speech.moc"
