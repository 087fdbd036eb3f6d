// The editor's state with real ffmpeg and a preview player that records what it is asked.

#include "core/async.h"
#include "features/editor/editor_screen_state.h"
#include "ffmpeg/process_ffmpeg_runner.h"
#include "services/downloads/download_folder.h"
#include "services/player/app_player.h"
#include "support/async_test.h"
#include "support/fake_audio_output.h"
#include "support/media_fixtures.h"
#include "support/qml_harness.h"
#include "support/test_files.h"
#include "support/test_store.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQmlProperty>
#include <QTest>

// Takes the editor's state object, and then the QML page bound to it, through opening, previewing,
// exporting, cancelling and closing. Real ffmpeg works on media the tests generate, while a fake
// output takes the place of sound and records the calls it gets. The setup moves the home and
// temporary folders into a scratch directory, then builds the store, the app player and the song
// that several tests share. Exports stay in one folder for the whole run, so the tests depend on
// their order: the cancelled export expects the first two names for the song to be taken already.
class TestEditorScreen : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    QString song;
    std::unique_ptr<TestStore> store;
    // Declared before the player, which keeps a pointer to it: members are destroyed in reverse
    // order, so the output outlives the player.
    FakeAudioOutput appOutput;
    std::unique_ptr<AppPlayer> player;

    // An editor on `path` with its own fake preview player, opened.
    std::unique_ptr<EditorScreenState> editor(const QString &path, bool video = false, FakeAudioOutput **preview = nullptr)
    {
        // Ownership goes to the state further down, so the raw pointer handed out through
        // `preview` is good only as long as the returned editor lives.
        auto output = std::make_unique<FakeAudioOutput>();
        if (preview)
            *preview = output.get();
        auto state = std::make_unique<EditorScreenState>(path, QFileInfo(path).fileName(), video, *player, FFmpegRunner::current(), std::move(output));
        // QVERIFY leaves its function with a plain return, which a function returning a pointer
        // can't have, so the check sits in a lambda of its own. A failed check is recorded and
        // ends only the lambda.
        [&] { QVERIFY(runSync(state->open()).ok()); }();
        return state;
    }

    static QStringList previewFolders()
    {
        // tempPath() follows TMPDIR, which initTestCase points into the scratch home, so folders
        // left by another run of the program can't be counted here.
        return QDir(QDir::tempPath()).entryList({QStringLiteral("sonivra-preview-*")}, QDir::Dirs);
    }

private slots:
    void initTestCase()
    {
        // Both variables are set before the store, the player and the download folder are first
        // used, so that paths taken from the environment land in the scratch directory.
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("TMPDIR", home.filePath(QStringLiteral("tmp")).toLocal8Bit());
        // Setting TMPDIR creates nothing; the folder has to exist before temporary files can be
        // made in it.
        QDir().mkpath(home.filePath(QStringLiteral("tmp")));
        sonivra_register_ffmpeg_runner(nullptr);
        store = std::make_unique<TestStore>();
        player = std::make_unique<AppPlayer>(&appOutput, Preferences::process());
        QVERIFY(runSync(player->initialize()).ok());
        song = DownloadFolder::sonivraDir().filePath(QStringLiteral("Song.m4a"));
        // ffmpeg itself makes the song, so the runner has to be registered by now. Its four
        // seconds are what previews() measures against.
        QVERIFY(MediaFixtures::make({"-f", "lavfi", "-i", "sine=frequency=440:duration=4", "-c:a", "aac", song}));
    }

    void fmt_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("75.4") << 75.4 << "01:15";
        // Cutting off the fraction would give 00:59; rounding has to carry into the minutes, never
        // showing 00:60.
        QTest::newRow("just under a minute rounds up") << 59.9996 << "01:00";
        // Rounds to 3600 s, which is 60 minutes; with the hour left out, the minutes start again
        // at 00.
        QTest::newRow("just under an hour rounds to it") << 3599.9996 << "00:00";
        QTest::newRow("an hour is not shown") << 3600.0 << "00:00";
        QTest::newRow("zero") << 0.0 << "00:00";
    }
    void fmt()
    {
        QFETCH(double, seconds);
        // QTEST fetches the expected value from the "text" column by itself, so only the input
        // needs a QFETCH.
        QTEST(EditorScreenState::clockText(seconds), "text");
    }

    // The sign is part of the title for zero and positive values too, so 0 reads "+0".
    void pitchTitles()
    {
        QCOMPARE(EditorScreenState::pitchTitle(0), QStringLiteral("Pitch (ton): +0 semitonuri"));
        QCOMPARE(EditorScreenState::pitchTitle(-3), QStringLiteral("Pitch (ton): -3 semitonuri"));
        QCOMPARE(EditorScreenState::pitchTitle(12), QStringLiteral("Pitch (ton): +12 semitonuri"));
    }

    // Play twice: one preview, then a pause and a resume; a pitch change pauses it, and the next
    // play makes a new preview file in place of the old one.
    void previews()
    {
        FakeAudioOutput *preview = nullptr;
        auto state = editor(song, false, &preview);
        // AAC stores whole frames, so the length read back may differ a little from the 4 seconds
        // asked for.
        QVERIFY(std::abs(state->duration() - 4.0) < 0.1);
        QCOMPARE(state->end(), state->duration());
        QVERIFY(preview->looping);
        // The waveform is still being read when open() ends, so its peaks are waited for. Only
        // after that is waveformLoading() expected to be false.
        QTRY_COMPARE(state->peaks().size(), EditorScreenState::waveformStretches);
        QVERIFY(!state->waveformLoading());
        state->setRange(1.0, 3.0);

        QVERIFY(runSync(state->playOrPausePreview()).ok());
        // The task ends well even when a preview fails, with the reason put in the message, as
        // unreadableAndTooBig() shows. The empty message is therefore what proves success.
        QCOMPARE(state->message(), QString());
        QCOMPARE(preview->opened.size(), 1);
        // Copied now, because the preview made after the pitch change replaces this path and the
        // old one is needed for the comparison.
        const QString first = *state->previewFile();
        QVERIFY(QFileInfo(first).size() > 0);
        QVERIFY(first.contains(QStringLiteral("/sonivra-preview-")));
        QVERIFY(state->previewPlaying());
        QVERIFY(runSync(state->playOrPausePreview()).ok()); // pause
        QVERIFY(!state->previewPlaying());
        QVERIFY(runSync(state->playOrPausePreview()).ok()); // resume, no new preview
        QCOMPARE(preview->opened.size(), 1);
        QCOMPARE(preview->resumes, 1);

        state->setPitch(-3);
        QVERIFY(!state->previewPlaying());
        QVERIFY(runSync(state->playOrPausePreview()).ok());
        QCOMPARE(preview->opened.size(), 2);
        QVERIFY(*state->previewFile() != first);
        QVERIFY(!QFile::exists(first));

        QVERIFY(runSync(state->close()).ok());
        QVERIFY(previewFolders().isEmpty());
        // Read while `state` is still alive, since the state owns the fake player.
        QVERIFY(preview->releases > 0);
    }

    // Closing while a preview is being made: the run is cancelled, and its folder goes only once
    // the run has ended.
    void closingDuringAPreview()
    {
        auto state = editor(song);
        state->setPitch(7);
        // Spawned rather than waited for, so that close() meets a run still in progress.
        Async::spawn(state->playOrPausePreview());
        // True without a turn of the event loop: the task runs at once up to its first wait, and
        // the flag is set by then.
        QVERIFY(state->processing());
        // close() ends only after the cancelled run has, which is why the flag and the folder can
        // be checked straight away, without waiting.
        QVERIFY(runSync(state->close()).ok());
        QVERIFY(!state->processing());
        QVERIFY(previewFolders().isEmpty());
    }

    // Exports next to the file: "Song (edit).mp3", then "(2)"; a video keeps its picture as MP4.
    void exports()
    {
        auto state = editor(song);
        state->setRange(0.5, 2.5);
        QVERIFY(runSync(state->saveEdited()).ok());
        QCOMPARE(state->message(), QStringLiteral("Salvat: Song (edit).mp3"));
        // The same range is saved again: the first export holds the plain name, so this one must
        // take the next number instead of overwriting it.
        QVERIFY(runSync(state->saveEdited()).ok());
        QCOMPARE(state->message(), QStringLiteral("Salvat: Song (edit) (2).mp3"));
        QCOMPARE(MediaFixtures::streams(DownloadFolder::sonivraDir().filePath("Song (edit).mp3")), QStringList{"audio"});

        const QString clip = DownloadFolder::sonivraDir().filePath(QStringLiteral("Clip.mp4"));
        QVERIFY(MediaFixtures::clip(clip, 2));
        // The `true` marks the file as a video, which makes the export an MP4 with both streams
        // instead of an MP3.
        auto video = editor(clip, true);
        QVERIFY(runSync(video->saveEdited()).ok());
        QCOMPARE(video->message(), QStringLiteral("Salvat: Clip (edit).mp4"));
        QCOMPARE(MediaFixtures::streams(DownloadFolder::sonivraDir().filePath("Clip (edit).mp4")), (QStringList{"video", "audio"}));
    }

    // Cancelled: an export says "Eroare: " and the reason and leaves no file; a preview says
    // "Procesare anulată.".
    void cancelling()
    {
        auto state = editor(song);
        state->setPitch(5);
        // The coroutine reaches `state` through the lambda's captures, so the lambda is a named
        // local that lives until runSync() has finished.
        auto exporting = [&]() -> QCoro::Task<> { co_await state->saveEdited(); };
        // A zero timer fires once the event loop turns, which happens inside runSync(), so the
        // cancel arrives after the export has started.
        QTimer::singleShot(0, state.get(), [&] { state->cancel(); });
        QVERIFY(runSync(exporting()).ok());
        QCOMPARE(state->message(), QStringLiteral("Eroare: Anulat de utilizator."));
        // exports() left "Song (edit).mp3" and "(2)", so the cancelled export would have been
        // number 3. Matching only the beginning of the name also catches a leftover such as "Song
        // (edit) (3).mp3.part".
        for (const QString &name : DownloadFolder::sonivraDir().entryList(QDir::Files))
            QVERIFY2(!name.startsWith(QLatin1String("Song (edit) (3)")), qPrintable(name));
        QVERIFY(!state->processing());

        QTimer::singleShot(0, state.get(), [&] { state->cancel(); });
        QVERIFY(runSync(state->playOrPausePreview()).ok());
        QCOMPARE(state->message(), QStringLiteral("Procesare anulată."));
        QVERIFY(runSync(state->close()).ok());
    }

    // No duration: the message and nothing to do; over 200 MB: refused at once both ways.
    void unreadableAndTooBig()
    {
        const QString text = DownloadFolder::sonivraDir().filePath(QStringLiteral("note.mp3"));
        TestFiles::write(text, "not audio");
        // open() ends well even for a file that can't be read: the failure shows as a message and
        // a duration of 0, and editor() can use its usual check.
        auto none = editor(text);
        QVERIFY(none->message().startsWith(QStringLiteral("Nu pot citi fișierul: ")));
        QCOMPARE(none->duration(), 0.0);
        // With no duration, both actions must return without an error and without making anything.
        QVERIFY(runSync(none->saveEdited()).ok());
        QVERIFY(runSync(none->playOrPausePreview()).ok());
        QVERIFY(!none->previewFile());
        QVERIFY(none->peaks().isEmpty() && !none->waveformLoading());

        const QString wav = DownloadFolder::sonivraDir().filePath(QStringLiteral("big.wav"));
        QVERIFY(MediaFixtures::tone(wav, 3));
        // Opened while the file is still small, so the duration is known and it is the size that
        // stops the actions below.
        auto state = editor(wav);
        QVERIFY(state->duration() > 2.9);
        QFile grow(wav);
        // ReadWrite keeps the WAV data already there, where WriteOnly would empty the file. 250 x
        // 1048576 is 262144000 bytes, above 200 MB whether a megabyte is counted as 1000000 or
        // 1048576 bytes.
        QVERIFY(grow.open(QIODevice::ReadWrite) && grow.resize(250LL * 1048576)); // sparse
        grow.close();
        QVERIFY(runSync(state->playOrPausePreview()).ok());
        // A preview puts its own words before the reason; the export below shows the reason alone.
        QCOMPARE(state->message(), QStringLiteral("Previzualizarea a eșuat: Fișierul depășește 200 MB."));
        QVERIFY(runSync(state->saveEdited()).ok());
        QCOMPARE(state->message(), QStringLiteral("Fișierul depășește 200 MB."));
        QVERIFY(!QFile::exists(DownloadFolder::sonivraDir().filePath("big (edit).mp3")));
        QVERIFY(runSync(state->close()).ok());
    }

    // The page: disabled until the duration is read, then the waveform, the preview played and
    // paused by clicks, the pitch moved with the keyboard, an export cancelled from its row.
    void thePage()
    {
        const QString longSong = DownloadFolder::sonivraDir().filePath(QStringLiteral("Lung.wav"));
        // Four minutes whose loudness rises and falls, so the waveform has a shape to show.
        QVERIFY(MediaFixtures::make({"-f", "lavfi", "-i",
                                     "aevalsrc=exprs=(0.15+0.8*abs(sin(t*0.13)))*(0.55+0.45*sin(t*7))*sin(2*PI*220*t):d=240:s=16000",
                                     longSong}));
        auto output = std::make_unique<FakeAudioOutput>();
        FakeAudioOutput *preview = output.get();
        // Made by hand instead of with editor(), because the page has to be seen before open() is
        // called. The page's end deletes the state, so no smart pointer owns it here; the QPointer
        // turns null when that happens, which the end of the test waits for.
        QPointer<EditorScreenState> state = new EditorScreenState(longSong, QStringLiteral("Lung.wav"), false, *player, FFmpegRunner::current(), std::move(output));
        {
            // The block ends the harness, and the page with it, before the checks on what is left
            // behind.
            QmlHarness harness(900, 1300);
            QQuickItem *page = harness.load("import Sonivra.Editor\nimport QtQuick.Controls.Material\n"
                                            "EditorScreen { Material.theme: Material.Dark }",
                                            {{QStringLiteral("screenState"), QVariant::fromValue(state.data())}});
            QVERIFY(page);
            // Looked up afresh at each use, since the page shows and hides items as its state
            // changes; a null result means that nothing visible has that name.
            const auto find = [page](const char *name) { return QmlHarness::findVisible(page, QString::fromLatin1(name)); };
            QVERIFY(!find("rangeSlider")->isEnabled());
            QVERIFY(!find("playButton")->isEnabled());
            QVERIFY(!find("waveform"));
            // A click on save before the duration is known must start no export.
            QmlHarness::click(find("saveButton"));
            QVERIFY(!state->processing());
            harness.shot(QStringLiteral("editor-0-reading"));

            // Spawned, so that the page is watched updating itself while the event loop runs.
            Async::spawn(state->open());
            QTRY_VERIFY(find("rangeSlider")->isEnabled());
            // The time text follows the selection at once: on opening and after each thumb.
            QCOMPARE(find("timeText")->property("text").toString(), QStringLiteral("00:00 / 04:00"));
            // The thumbs at both ends of the whole file.
            QCOMPARE(QQmlProperty::read(find("rangeSlider"), QStringLiteral("first.visualPosition")).toDouble(), 0.0);
            QCOMPARE(QQmlProperty::read(find("rangeSlider"), QStringLiteral("second.visualPosition")).toDouble(), 1.0);
            QTRY_COMPARE(state->peaks().size(), EditorScreenState::waveformStretches);
            QVERIFY(find("waveform"));
            // From the keyboard: Tab reaches each thumb of the selection in sight, the arrows move it a
            // second at a time, the time text follows each move.
            QQuickItem *range = find("rangeSlider");
            const auto handle = [range](const char *which) {
                return QQmlProperty::read(range, QString::fromLatin1(which) + QStringLiteral(".handle")).value<QQuickItem *>();
            };
            // Focus may rest on the slider itself or on its first handle; either counts as the
            // first thumb, and the arrow keys then prove that the start moves.
            QQuickItem *first = harness.tabUntil([&](QQuickItem *item) { return item == handle("first") || item == range; });
            QVERIFY(first);
            QVERIFY(QmlHarness::inSight(first));
            QTest::keyClick(&harness.window(), Qt::Key_Right);
            QTest::keyClick(&harness.window(), Qt::Key_Right);
            // Two presses of one second each take the start from 0 to 2, leaving 240 - 2 = 238 s,
            // shown as 03:58.
            QTRY_COMPARE(state->start(), 2.0);
            QCOMPARE(find("timeText")->property("text").toString(), QStringLiteral("00:00 / 03:58"));
            QQuickItem *second = harness.tabUntil([&](QQuickItem *item) { return item == handle("second"); }, 2);
            QVERIFY(second);
            QVERIFY(QmlHarness::inSight(second));
            QTest::keyClick(&harness.window(), Qt::Key_Left);
            // One second back from 240; the selection is now 239 - 2 = 237 s, shown as 03:57.
            QTRY_COMPARE(state->end(), 239.0);
            QCOMPARE(find("timeText")->property("text").toString(), QStringLiteral("00:00 / 03:57"));

            state->setRange(60, 120);
            // The end at 120 s of 240 puts the second thumb half-way along.
            QCOMPARE(QQmlProperty::read(find("rangeSlider"), QStringLiteral("second.visualPosition")).toDouble(), 0.5);
            QCOMPARE(find("timeText")->property("text").toString(), QStringLiteral("00:00 / 01:00"));

            QmlHarness::click(find("playButton"));
            // A real ffmpeg run makes the preview, so it gets longer than the default wait.
            QTRY_VERIFY_WITH_TIMEOUT(state->previewPlaying(), 20000);
            QCOMPARE(preview->opened.size(), 1);
            QCOMPARE(find("playButton")->property("playing").toBool(), true);
            // The player reports milliseconds counted from the start of the preview, not of the
            // file: 30000 is 30 s into a selection that begins at 60 s.
            emit preview->positionChanged(30000);
            QCOMPARE(find("timeText")->property("text").toString(), QStringLiteral("00:30 / 01:00"));
            // Half-way through the selection: at 90 s of 240, along the slider's track.
            QQuickItem *line = find("positionLine");
            QVERIFY(line);
            const qreal trackWidth = line->parentItem()->width();
            // 60 + 30 = 90 s, so the line's centre belongs at 90 / 240 = 0.375 of the track, give
            // or take a pixel.
            QVERIFY(std::abs(line->x() + line->width() / 2 - trackWidth * 90 / 240) < 1.0);
            harness.shot(QStringLiteral("editor-3-waveform"));
            QmlHarness::click(find("playButton"));
            QTRY_VERIFY(!state->previewPlaying());

            QQuickItem *pitch = find("pitchSlider");
            pitch->forceActiveFocus();
            QTest::keyClick(&harness.window(), Qt::Key_Right);
            QTest::keyClick(&harness.window(), Qt::Key_Right);
            // Each arrow press is one semitone, so two presses from 0 give 2.
            QCOMPARE(state->pitch(), 2.0);
            QCOMPARE(find("pitchTitle")->property("text").toString(), QStringLiteral("Pitch (ton): +2 semitonuri"));

            QmlHarness::click(find("saveButton"));
            // Checked with no wait: the click itself must already have started the export. The
            // buttons that follow from it are then waited for.
            QVERIFY(state->processing());
            QTRY_VERIFY(find("cancelButton"));
            QVERIFY(!find("saveButton"));
            QVERIFY(!find("rangeSlider")->isEnabled());
            harness.shot(QStringLiteral("editor-4-processing"));
            QmlHarness::click(find("cancelButton"));
            // The message comes only after the cancelled run has ended, hence the long limit.
            QTRY_VERIFY_WITH_TIMEOUT(find("messageBanner"), 20000);
            QCOMPARE(find("messageBanner")->property("message").toString(), QStringLiteral("Eroare: Anulat de utilizator."));
            QVERIFY(find("saveButton"));
            SONIVRA_NO_QML_WARNINGS();
        }
        // The page's end closes the editor, which goes with its previews.
        QTRY_VERIFY(!state);
        QTRY_VERIFY(previewFolders().isEmpty());
    }

    // A video: its icon and name; the export keeps the picture.
    void theVideoPage()
    {
        // The spaces and the Romanian letters must survive the trip through ffmpeg, the export's
        // name and the message.
        const QString clip = DownloadFolder::sonivraDir().filePath(QStringLiteral("Vacanță la mare.mp4"));
        QVERIFY(MediaFixtures::clip(clip, 3));
        QPointer<EditorScreenState> state = new EditorScreenState(clip, QFileInfo(clip).fileName(), true, *player, FFmpegRunner::current(),
                                                                  std::make_unique<FakeAudioOutput>());
        {
            QmlHarness harness(900, 1300);
            QQuickItem *page = harness.load("import Sonivra.Editor\nimport QtQuick.Controls.Material\n"
                                            "EditorScreen { Material.theme: Material.Dark }",
                                            {{QStringLiteral("screenState"), QVariant::fromValue(state.data())}});
            QVERIFY(page);
            QVERIFY(runSync(state->open()).ok());
            QTRY_VERIFY(!state->waveformLoading());
            QCOMPARE(QmlHarness::findVisible(page, QStringLiteral("fileName"))->property("text").toString(), QFileInfo(clip).fileName());
            QmlHarness::click(QmlHarness::findVisible(page, QStringLiteral("saveButton")));
            // The banner stays hidden until there is a message, so its appearance marks the end of
            // the export.
            QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::findVisible(page, QStringLiteral("messageBanner")), 20000);
            QCOMPARE(state->message(), QStringLiteral("Salvat: Vacanță la mare (edit).mp4"));
            harness.shot(QStringLiteral("editor-5-video-saved"));
            SONIVRA_NO_QML_WARNINGS();
        }
        QTRY_VERIFY(!state);
    }
};

SONIVRA_QML_TEST_MAIN(TestEditorScreen)
#include "tst_editor_screen.moc"
