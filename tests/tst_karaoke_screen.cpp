// The karaoke view on the real Qt Multimedia output, playing a file made by ffmpeg, with lyrics
// timed to it from a local HTTPS server playing the synced-lyrics service.

#include "audio_player/qt_audio_output.h"
#include "core/platform/ffmpeg_runner.h"
#include "core/service_addresses.h"
#include "features/lyrics/karaoke_screen_state.h"
#include "services/player/app_player.h"
#include "support/async_test.h"
#include "support/fake_audio_output.h"
#include "support/media_fixtures.h"
#include "support/qml_harness.h"
#include "support/song_lyrics_for_tests.h"
#include "support/sound_server.h"
#include "support/test_files.h"
#include "support/test_server.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlProperty>
#include <QTemporaryDir>
#include <QAccessible>
#include <QTest>
#include <atomic>
#include <httplib.h>
#include <thread>

namespace {

// Lines every `step` seconds from `first` on, as the service gives them.
QByteArray reply(double first, double step, int count, double duration = 30)
{
    QString lrc;
    for (int i = 0; i < count; ++i) {
        const int ms = int(std::lround((first + i * step) * 1000));
        lrc += QStringLiteral("[%1:%2.%3]Versul numărul %4 al cântecului\n")
                   .arg(ms / 60000, 2, 10, QLatin1Char('0'))
                   .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                   .arg(ms % 1000 / 10, 2, 10, QLatin1Char('0'))
                   .arg(i + 1);
    }
    const QJsonArray list{QJsonObject{{"trackName", "Ton"}, {"artistName", "Sonivra"}, {"duration", duration}, {"syncedLyrics", lrc}}};
    return QJsonDocument(list).toJson();
}

} // namespace

class TestKaraokeScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<SoundServer> sound; // played as at a desk, where a sound server runs
    QTemporaryDir dir;
    QString song;
    std::unique_ptr<TestServer> server;
    FakeAudioOutput appOutput;
    std::unique_ptr<AppPlayer> player;

    // A page on a real output for the song, started.
    QPointer<KaraokeScreenState> started(const QString &name = QStringLiteral("Ton.wav"))
    {
        QPointer<KaraokeScreenState> state = new KaraokeScreenState(song, name, *player, std::make_unique<LyricsSyncService>(ServiceAddresses::current()),
                                                                    songLyrics(), FFmpegRunner::current(), std::make_unique<QtAudioOutput>());
        for (QAbstractItemModel *model : {state->lineTexts(), state->candidates()})
            new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, state);
        Async::spawn(state->start());
        return state;
    }

    static QQuickItem *shown(QmlHarness &harness, KaraokeScreenState *state)
    {
        return harness.load("import Sonivra.Lyrics\nimport QtQuick.Controls.Material\n"
                            "KaraokeScreen { Material.theme: Material.Dark }",
                            {{QStringLiteral("screenState"), QVariant::fromValue(state)}});
    }

private slots:
    void initTestCase()
    {
        sound = std::make_unique<SoundServer>();
        QVERIFY(sound->ready());
        song = dir.filePath(QStringLiteral("Ton.wav"));
        QVERIFY(MediaFixtures::tone(song, 30));
        player = std::make_unique<AppPlayer>(&appOutput, Preferences::process());
    }

    void init()
    {
        server = std::make_unique<TestServer>();
        ServiceAddresses addresses = ServiceAddresses::forBackendHost(server->url());
        addresses.syncedLyricsSearchUrl = server->otherHostUrl(QStringLiteral("/api/search"));
        ServiceAddresses::overrideForTests(addresses);
        QFile::remove(SongLyrics::lrcPathOf(song)); // what an earlier case chose is not this one's
    }
    void cleanup() { server.reset(); }

    void times()
    {
        QCOMPARE(KaraokeScreenState::clockText(187000), QStringLiteral("03:07"));
        QCOMPARE(KaraokeScreenState::clockText(999), QStringLiteral("00:00"));
        QCOMPARE(KaraokeScreenState::clockText(3605000), QStringLiteral("00:05"));
    }

    // The highlight follows the music and keeps the line in the middle; seeking back moves both
    // back; the same line twice does not scroll again.
    void following()
    {
        server->json("GET", "/api/search", 200, reply(6, 0.4, 40));
        QPointer<KaraokeScreenState> state = started();
        QmlHarness harness(700, 560);
        QQuickItem *page = shown(harness, state);
        QVERIFY(page);
        const auto find = [page](const char *name) { return QmlHarness::findVisible(page, QString::fromLatin1(name)); };
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), 20000);
        QVERIFY2(state->message().isEmpty(), qPrintable(state->message()));
        QCOMPARE(state->lines().size(), 40);
        QVERIFY(state->playing());
        QTRY_VERIFY(state->duration() > 29000);
        QCOMPARE(find("durationText")->property("text").toString(), QStringLiteral("00:30"));
        QQuickItem *lyrics = find("lyrics");
        QVERIFY(lyrics);
        QVERIFY2(state->position() < 6000, "the first line came too soon to see the time before it");
        QCOMPARE(state->current(), -1);
        QCOMPARE(lyrics->property("contentY").toDouble(), 0.0);
        harness.shot(QStringLiteral("karaoke-1-before"));
        state->seek(state->lineTime(0) - 100);

        // Real playback: under the sanitizers on a busy machine the sound server can lag a while.
        QTRY_VERIFY_WITH_TIMEOUT(state->current() >= 8, 45000);
        // The current row's middle sits in the middle of the view.
        state->togglePlay();
        QTRY_VERIFY(!state->playing());
        QTest::qWait(500);
        const int current = state->current();
        QQuickItem *row = find(QStringLiteral("line_%1").arg(current).toLatin1().constData());
        const double middle = row->y() + 40 + row->height() / 2 - lyrics->property("contentY").toDouble();
        QVERIFY2(qAbs(middle - lyrics->height() / 2) < 2, qPrintable(QString::number(middle)));
        QCOMPARE(row->childItems().at(1)->property("font").value<QFont>().pixelSize(), 21);
        harness.shot(QStringLiteral("karaoke-2-following"));

        const double scrolled = lyrics->property("contentY").toDouble();
        state->seek(state->lineTime(2) + 50);
        QTRY_COMPARE(state->current(), 2);
        QTRY_VERIFY(lyrics->property("contentY").toDouble() < scrolled);
        QTest::qWait(400);

        lyrics->setProperty("contentY", 0.0);
        state->showLineAt(qint64(state->lineTime(2) + 100));
        QTest::qWait(450);
        QCOMPARE(lyrics->property("contentY").toDouble(), 0.0);

        // Assistive technology reads the lines as a list whose selected item is the current line.
        QAccessible::installUpdateHandler([](QAccessibleEvent *) {}); // makes accessibility active
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(lyrics);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QStringList read, selected;
        const std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
            for (int i = 0; i < node->childCount(); ++i) {
                QAccessibleInterface *child = node->child(i);
                if (child && child->role() == QAccessible::ListItem) {
                    read << child->text(QAccessible::Name);
                    if (child->state().selected)
                        selected << child->text(QAccessible::Name);
                } else if (child) {
                    walk(child);
                }
            }
        };
        walk(list);
        QAccessible::installUpdateHandler(nullptr);
        QCOMPARE(read.size(), 40);
        QCOMPARE(selected, QStringList{state->lines().at(2).text});

        // A tap on a line seeks there.
        state->seek(state->lineTime(5) + 10);
        QTRY_COMPARE(state->current(), 5);
        QTest::qWait(400);
        QmlHarness::click(find("line_7"));
        QTRY_COMPARE(state->current(), 7);
        QTRY_VERIFY(qAbs(state->position() - state->lineTime(7)) < 300);
        SONIVRA_NO_QML_WARNINGS();
    }

    // Lyrics that begin at 0 s show their first line at once.
    void firstLineAtZero()
    {
        server->json("GET", "/api/search", 200, reply(0, 3, 5));
        QPointer<KaraokeScreenState> state = started();
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), 20000);
        QCOMPARE(state->current(), 0);
        state->closeAndDelete();
        QTRY_VERIFY(!state);
    }

    // Lyrics chosen by hand while the first search still runs stay: its late answer (nothing
    // found, or other lines) replaces neither them nor adds its message.
    void aChoiceBeforeTheFirstAnswer_data()
    {
        QTest::addColumn<QByteArray>("late");
        QTest::newRow("nothing found") << QByteArray("[]");
        QTest::newRow("other lines") << reply(0, 1, 3);
    }
    void aChoiceBeforeTheFirstAnswer()
    {
        QFETCH(QByteArray, late);
        auto asked = std::make_shared<std::atomic<int>>(0);
        auto answered = std::make_shared<std::atomic<bool>>(false);
        const QByteArray chosen = reply(1, 2, 10);
        server->route("GET", "/api/search", [asked, answered, late, chosen](const httplib::Request &, httplib::Response &res) {
            const int n = asked->fetch_add(1);
            if (n == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                answered->store(true);
            }
            res.set_content((n == 0 ? late : chosen).toStdString(), "application/json");
        });
        QPointer<KaraokeScreenState> state = started();
        QTRY_VERIFY_WITH_TIMEOUT(asked->load() == 1, 20000);
        QVERIFY(runSync(state->findLyrics(QStringLiteral("Ton Sonivra"))).ok());
        QVERIFY(state->loading());
        state->chooseCandidate(0);
        QCOMPARE(state->lines().size(), 10);
        QVERIFY(!state->loading());
        QTRY_VERIFY_WITH_TIMEOUT(answered->load(), 20000);
        QTest::qWait(500); // the first answer arrives
        QCOMPARE(state->lines().size(), 10);
        QCOMPARE(state->message(), QString());
        state->closeAndDelete();
        QTRY_VERIFY(!state);
    }

    // The only candidate shares no word with the file's name and is twice its length: it is not
    // shown, the message is, and one press on "Alege alte versuri" lists it to be chosen.
    void anUnrelatedSongIsOnlyOffered()
    {
        server->json("GET", "/api/search", 200, reply(1, 2, 10, 60));
        QPointer<KaraokeScreenState> state = started(QStringLiteral("Reel de test la mare.wav"));
        QmlHarness harness(700, 560);
        QQuickItem *page = shown(harness, state);
        QVERIFY(page);
        const auto find = [page](const char *name) { return QmlHarness::findVisible(page, QString::fromLatin1(name)); };
        QQuickItem *overlay = harness.window().contentItem();
        QTRY_VERIFY_WITH_TIMEOUT(find("message"), 20000);
        QCOMPARE(find("message")->property("text").toString(), QStringLiteral("Nu există versuri sincronizate. Încearcă alt titlu sau artist."));
        QVERIFY(state->lines().isEmpty());
        QQuickItem *choose = harness.tabUntil([](QQuickItem *item) { return item->objectName() == QLatin1String("chooseFromMessage"); });
        QVERIFY(choose);
        QTest::keyClick(&harness.window(), Qt::Key_Space);
        QTRY_VERIFY(QmlHarness::findVisible(overlay, QStringLiteral("candidate_0")));
        QCOMPARE(server->receivedAt("/api/search").size(), 1); // listed from the first answer
        QTRY_COMPARE(harness.window().activeFocusItem()->objectName(), QStringLiteral("candidate_0"));
        QTest::keyClick(&harness.window(), Qt::Key_Return);
        QTRY_VERIFY(find("lyrics"));
        QCOMPARE(state->lines().size(), 10);
        SONIVRA_NO_QML_WARNINGS();
    }

    // Nothing found: the message while the song plays; lyrics chosen by hand replace it; a search
    // that fails replaces them with its message.
    void choosing()
    {
        server->json("GET", "/api/search", 200, "[]");
        QPointer<KaraokeScreenState> state = started(QStringLiteral("Ton (Official Video) (2).wav"));
        QmlHarness harness(700, 560);
        QQuickItem *page = shown(harness, state);
        QVERIFY(page);
        const auto find = [page](const char *name) { return QmlHarness::findVisible(page, QString::fromLatin1(name)); };
        QQuickItem *overlay = harness.window().contentItem();
        QTRY_VERIFY_WITH_TIMEOUT(find("message"), 20000);
        QCOMPARE(find("message")->property("text").toString(), QStringLiteral("Nu există versuri sincronizate. Încearcă alt titlu sau artist."));
        QVERIFY(state->playing());
        QCOMPARE(server->receivedAt("/api/search").first().query.value("q"), QStringLiteral("Ton"));
        harness.shot(QStringLiteral("karaoke-3-nothing"));

        server->json("GET", "/api/search", 200, reply(1, 2, 10, 213.6));
        QmlHarness::click(find("chooseLyrics"));
        QTRY_VERIFY(QmlHarness::findVisible(overlay, QStringLiteral("queryField")));
        QCOMPARE(QmlHarness::findVisible(overlay, QStringLiteral("queryField"))->property("text").toString(), QStringLiteral("Ton"));
        QTest::keyClick(&harness.window(), Qt::Key_End); // the query is selected, to be typed over
        for (const char c : QByteArray(" Sonivra"))
            QTest::keyClick(&harness.window(), c);
        QTest::keyClick(&harness.window(), Qt::Key_Return);
        QTRY_VERIFY(QmlHarness::findVisible(overlay, QStringLiteral("candidate_0")));
        QCOMPARE(server->receivedAt("/api/search").last().query.value("q"), QStringLiteral("Ton Sonivra"));
        QTest::qWait(300);
        harness.shot(QStringLiteral("karaoke-4-chooser"));
        QCOMPARE(state->candidates()->rows().first().value("subtitle").toString(), QStringLiteral("Sonivra · 214 secunde"));
        QmlHarness::click(QmlHarness::findVisible(overlay, QStringLiteral("candidate_0")));
        QTRY_VERIFY(find("lyrics"));
        QVERIFY(!find("message"));
        QCOMPARE(state->lines().size(), 10);
        QTRY_VERIFY(state->current() >= 0);

        server->json("GET", "/api/search", 500, "{}");
        QTRY_VERIFY(!QmlHarness::findVisible(overlay, QStringLiteral("candidateSheet")));
        // The sheet's fading overlay may take a click meant for the page: try again until it opens.
        for (int attempt = 0; attempt < 5 && !QmlHarness::findVisible(overlay, QStringLiteral("searchButton")); ++attempt) {
            QmlHarness::click(find("chooseLyrics"));
            if (QTest::qWaitFor([&] { return QmlHarness::findVisible(overlay, QStringLiteral("searchButton")) != nullptr; }, 2000))
                break;
        }
        QVERIFY(QmlHarness::findVisible(overlay, QStringLiteral("searchButton")));
        QmlHarness::click(QmlHarness::findVisible(overlay, QStringLiteral("searchButton")));
        QTRY_VERIFY_WITH_TIMEOUT(find("message"), 20000);
        QVERIFY(!find("lyrics"));
        QVERIFY(!QmlHarness::findVisible(overlay, QStringLiteral("candidateSheet")));
        QCOMPARE(LyricsSyncService::parseLrc(QString::fromUtf8(TestFiles::readAll(SongLyrics::lrcPathOf(song)))).size(), 10); // kept with it
        SONIVRA_NO_QML_WARNINGS();
    }

    // The song's own lyrics, with no request: its .lrc at the offset it keeps; a nudge moves the
    // lines at once and is written back into the .lrc.
    void theSongsOwnLyricsAndTheirOffset()
    {
        const QString lrc = SongLyrics::lrcPathOf(song);
        TestFiles::write(lrc, "[ti:Ton]\n[offset:+200]\n[00:01.00]Unu\n[00:03.00]Doi\n");
        QPointer<KaraokeScreenState> state = started();
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), 20000);
        QCOMPARE(state->lines().size(), 2);
        QCOMPARE(state->lines().first().time, 800);
        QCOMPARE(state->offsetText(), QStringLiteral("+0,2 s"));
        QVERIFY(server->received().isEmpty());
        state->nudgeOffset(1);
        QCOMPARE(state->offsetText(), QStringLiteral("+0,3 s"));
        QCOMPARE(state->lines().first().time, 700);
        state->nudgeOffset(-5);
        QCOMPARE(state->offsetText(), QStringLiteral("−0,2 s"));
        QCOMPARE(state->lines().at(1).time, 3200);
        QTRY_VERIFY(TestFiles::readAll(lrc).contains("[offset:-200]"));
        QCOMPARE(SongLyrics::offsetOf(QString::fromUtf8(TestFiles::readAll(lrc))), -200);
        state->nudgeOffset(1);
        state->closeAndDelete(); // at once: the last nudge is not lost
        QCOMPARE(SongLyrics::offsetOf(QString::fromUtf8(TestFiles::readAll(lrc))), -100);
    }

    // Timing by hand: each mark is the next line's start at the player's position; a step back
    // undoes one and takes the song to the line before; the last mark keeps the timed lines.
    void timingByHand()
    {
        auto *output = new FakeAudioOutput;
        auto *state = new KaraokeScreenState(song, QStringLiteral("Ton.wav"), *player, std::make_unique<LyricsSyncService>(ServiceAddresses::current()),
                                             songLyrics(), FFmpegRunner::current(), std::unique_ptr<AudioOutput>(output));
        const auto at = [output](qint64 ms) { emit output->positionChanged(ms); };
        state->startTiming(QStringLiteral("Unu\n\n  Doi  \n[00:01.00]\nTrei"));
        QVERIFY(state->timing());
        QCOMPARE(state->lines().size(), 3);
        QCOMPARE(output->seekedTo, 0);
        at(1000);
        state->markLine();
        at(2500);
        state->markLine();
        QCOMPARE(state->timingIndex(), 2);
        state->stepBack();
        QCOMPARE(state->timingIndex(), 1);
        QCOMPARE(output->seekedTo, 1000);
        at(2600);
        state->markLine();
        at(4020);
        state->markLine();
        QVERIFY(!state->timing());
        QCOMPARE(state->lines().at(1).time, 2600);
        QTRY_COMPARE(QString::fromUtf8(TestFiles::readAll(SongLyrics::lrcPathOf(song))),
                     QStringLiteral("[ti:Ton]\n[00:01.00]Unu\n[00:02.60]Doi\n[00:04.02]Trei\n"));
        state->closeAndDelete();
    }

    // The same from the page, with the keys: the words typed into "Sincronizează", Space at each
    // line, Backspace once; then the timed lines play, with the offset control.
    void timingFromThePage()
    {
        server->json("GET", "/api/search", 200, "[]");
        auto *output = new FakeAudioOutput;
        QPointer<KaraokeScreenState> state = new KaraokeScreenState(song, QStringLiteral("Ton.wav"), *player,
                                                                    std::make_unique<LyricsSyncService>(ServiceAddresses::current()),
                                                                    songLyrics(), FFmpegRunner::current(), std::unique_ptr<AudioOutput>(output));
        Async::spawn(state->start());
        QmlHarness harness(700, 640);
        QQuickItem *page = shown(harness, state);
        QVERIFY(page);
        const auto find = [page](const char *name) { return QmlHarness::findVisible(page, QString::fromLatin1(name)); };
        QQuickItem *overlay = harness.window().contentItem();
        QTRY_VERIFY_WITH_TIMEOUT(find("syncFromMessage"), 20000);
        QmlHarness::click(find("syncFromMessage"));
        QTRY_VERIFY(QmlHarness::findVisible(overlay, QStringLiteral("syncField")));
        QmlHarness::findVisible(overlay, QStringLiteral("syncField"))->setProperty("text", QStringLiteral("Unu\nDoi\nTrei"));
        QmlHarness::click(QmlHarness::findVisible(overlay, QStringLiteral("startTiming")));
        QTRY_VERIFY(find("markButton") && find("markButton")->hasActiveFocus());
        QCOMPARE(find("markButton")->property("label").toString(), QStringLiteral("Acum: Unu"));
        const auto pressAt = [&](qint64 ms, Qt::Key key) {
            emit output->positionChanged(ms);
            QTest::keyClick(&harness.window(), key);
        };
        pressAt(500, Qt::Key_Space);
        pressAt(1500, Qt::Key_Space);
        QCOMPARE(find("markButton")->property("label").toString(), QStringLiteral("Acum: Trei"));
        harness.shot(QStringLiteral("karaoke-5-timing"));
        pressAt(1600, Qt::Key_Backspace);
        QCOMPARE(output->seekedTo, 500);
        QCOMPARE(find("markButton")->property("label").toString(), QStringLiteral("Acum: Doi"));
        pressAt(1700, Qt::Key_Space);
        pressAt(2900, Qt::Key_Space);
        QTRY_VERIFY(!find("markButton"));
        QTRY_COMPARE(QString::fromUtf8(TestFiles::readAll(SongLyrics::lrcPathOf(song))),
                     QStringLiteral("[ti:Ton]\n[00:00.50]Unu\n[00:01.70]Doi\n[00:02.90]Trei\n"));
        QTRY_VERIFY(find("lyrics") && find("offsetEarlier") && find("offsetEarlier")->width() > 0);
        QTest::qWait(50); // laid out where it shows
        QmlHarness::click(find("offsetEarlier"));
        QTRY_COMPARE(find("offsetText")->property("text").toString(), QStringLiteral("Decalaj +0,1 s"));
        emit output->positionChanged(1650);
        QCOMPARE(state->current(), 1); // 1.70 s less the offset
        harness.shot(QStringLiteral("karaoke-6-timed"));
        SONIVRA_NO_QML_WARNINGS();
    }
};

SONIVRA_QML_TEST_MAIN(TestKaraokeScreen)
#include "tst_karaoke_screen.moc"
