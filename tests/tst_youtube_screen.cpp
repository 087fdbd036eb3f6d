#include "core/app_settings.h"
#include "core/service_addresses.h"
#include "core/time_text.h"
#include "ffmpeg/process_ffmpeg_runner.h"
#include "features/youtube/youtube_screen_state.h"
#include "services/downloads/download_service.h"
#include "root/instances.h"
#include "services/youtube/youtube_pipeline.h"
#include "services/player/app_player.h"
#include "services/youtube/youtube_audio_fetcher.h"
#include "services/ytdlp/yt_dlp_failure.h"
#include "services/ytdlp/yt_dlp_program.h"
#include "services/ytdlp/yt_dlp_updater.h"
#include "support/async_test.h"
#include "support/fake_audio_output.h"
#include "support/fake_video_platform.h"
#include "support/media_fixtures.h"
#include "support/qml_harness.h"
#include "support/test_files.h"
#include "support/test_server.h"
#include "support/test_store.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The number is padded with zeros to ten digits, so link(1) ends in "v0000000001": eleven
// characters, the length of a YouTube video id. videoInfo() relies on that when it cuts the id off
// the end with right(11).
QString link(int i) { return QStringLiteral("https://www.youtube.com/watch?v=v%1").arg(i, 10, 10, QChar(u'0')); }

// Without a duration argument the video lasts 187 seconds, which the tests expect to read as
// "03:07"; std::nullopt stands for a video whose duration is not known. Both picture sizes get the
// same address.
VideoInfo videoInfo(int i, const QString &thumbnail, std::optional<double> duration = 187.0)
{
    VideoInfo v;
    v.id = link(i).right(11);
    v.title = QStringLiteral("Piesa %1").arg(i);
    v.author = QStringLiteral("Canal");
    v.url = link(i);
    v.durationSeconds = duration;
    v.thumbnailHigh = thumbnail;
    v.thumbnailMedium = thumbnail;
    return v;
}

// Counts from 1, so the titles run "Piesa 1", "Piesa 2" and so on, and the video called "Piesa n"
// has the address link(n).
QList<VideoInfo> videos(int count, const QString &thumbnail)
{
    QList<VideoInfo> list;
    for (int i = 1; i <= count; ++i)
        list << videoInfo(i, thumbnail);
    return list;
}

} // namespace

// The page's state on its own download manager, platform and player, then the page itself.
// Saving copies a real M4A into place after a short wait unless the test says otherwise; the
// last case fetches real bytes from the HTTPS server and converts them with ffmpeg.
class TestYoutubeScreen : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    // Made once in initTestCase(); the fake fetch copies its bytes into every file it delivers.
    QString m4a;
    QString thumbnail; // a local picture, so the page's images load without a network
    std::unique_ptr<TestStore> m_store;
    std::unique_ptr<TestServer> server; // the backend, which refuses what the fetch could not get
    // One output for the whole run, so init() has to clear what the previous test left in it.
    // Declared before the player, which holds a pointer to it, so that it is destroyed after the
    // player.
    FakeAudioOutput output;
    std::unique_ptr<AppPlayer> player;
    std::unique_ptr<DownloadService> downloads;
    FakeVideoPlatform::Setup platform;
    // Both hold full links as link() builds them, not ids. The fetch looks at slowVideos when it
    // starts and at failingVideos only after its wait.
    QSet<QString> failingVideos, slowVideos;
    // The links in the order their fetches began, including those that failed or were cancelled
    // later. Tests wait on it to know that a fetch is under way.
    QStringList fetched;

    std::unique_ptr<YoutubeScreenState> makeState()
    {
        auto state = std::make_unique<YoutubeScreenState>(*downloads, FakeVideoPlatform::factory(platform), *player, AppSettings::I());
        new QAbstractItemModelTester(state->songs()->results(), QAbstractItemModelTester::FailureReportingMode::QtTest, state.get());
        return state;
    }

    static Outcome<std::monostate> runMain(YoutubeScreenState &state)
    {
        switch (state.mode()) {
        case YoutubeScreenState::Search:
            return runSync(state.findSongs());
        case YoutubeScreenState::List:
            return runSync(state.readPlaylist());
        default:
            return runSync(state.findAudio());
        }
    }

    // Gives the first transfer with this address, or null when there is none. Most callers
    // dereference the result at once, so they call it only after a preview or save of that link
    // has begun.
    Transfer::Ptr transferOf(const QString &url) const
    {
        for (const auto &t : downloads->tasks())
            if (t->url == url)
                return t;
        return nullptr;
    }

    // Files with content; a failed transfer keeps its empty reservation for a later resume.
    static QStringList savedFiles()
    {
        QStringList names;
        for (const QFileInfo &file : DownloadFolder::sonivraDir().entryInfoList(QDir::Files))
            if (file.size() > 0)
                names << file.fileName();
        return names;
    }

    // A hidden or absent item gives "<hidden>" instead of an empty string, so a failed comparison
    // tells a missing item from one without text.
    static QString itemText(QQuickItem *root, const char *name)
    {
        QQuickItem *item = QmlHarness::findVisible(root, QString::fromLatin1(name));
        return item ? item->property("text").toString() : QStringLiteral("<hidden>");
    }

    // The page on the given state, with the snack bar the root would show.
    static QQuickItem *loadPage(QmlHarness &harness, YoutubeScreenState *state)
    {
        // The state comes in as the property "given" and is handed on to the page. Snack requests
        // reach the bar through the Connections element, so a test can read the message from the
        // item named "snackBar".
        return harness.load("Item { property YoutubeScreenState given\n"
                            "  YoutubeScreen { anchors.fill: parent; screenState: given }\n"
                            "  SnackBar { id: bar; objectName: 'snackBar' }\n"
                            "  Connections { target: Snack; function onRequested(text) { bar.show(text) } } }",
                            {{QStringLiteral("given"), QVariant::fromValue<QObject *>(state)}});
    }

    // The page as the application builds it: its state is the engine's own, made by the
    // composition root with the instances this test gives the engine.
    QQuickItem *loadPageFromRoot(QmlHarness &harness)
    {
        // Has to come before the load: the page gets its state while it is being created, and by
        // then the engine must know the instances.
        Root::provide(&harness.engine(), {&AppSettings::I(), downloads.get(), player.get(), FakeVideoPlatform::factory(platform)});
        return harness.load("Item {\n"
                            "  YoutubeScreen { anchors.fill: parent }\n"
                            "  SnackBar { id: bar; objectName: 'snackBar' }\n"
                            "  Connections { target: Snack; function onRequested(text) { bar.show(text) } } }");
    }

    // Sends one key click per byte, so the text must be plain ASCII. The keys go to whatever has
    // the focus in the window, so callers focus the field first.
    static void type(QWindow *window, const char *text)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(window, *c);
    }

    // Finds one choice of a selector by its label. Items that show the same text but have no
    // "selected" property are passed over, so the click lands on the choice itself. Gives null
    // when no item fits.
    static QQuickItem *segment(QQuickItem *root, const char *selector, const QString &label)
    {
        for (QQuickItem *item : QmlHarness::items(root->findChild<QQuickItem *>(QString::fromLatin1(selector))))
            if (item->property("text").toString() == label && item->property("selected").isValid())
                return item;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // Set before the settings are loaded and before the download folder is used, so that both
        // resolve inside the temporary directory. XDG_CONFIG_HOME is removed because, where set,
        // it takes precedence over the .config folder under HOME.
        qputenv("HOME", home.path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
        sonivra_register_ffmpeg_runner(nullptr);
        m4a = home.filePath(QStringLiteral("tone.m4a"));
        QVERIFY(MediaFixtures::tone(m4a, 1, {"-c:a", "aac"}));
        QImage picture(160, 90, QImage::Format_RGB32);
        picture.fill(QColor(0xff2d46));
        thumbnail = home.filePath(QStringLiteral("thumb.png"));
        QVERIFY(picture.save(thumbnail));
        // The variable first holds a plain path, which QImage::save needs, and from here on a file
        // URL, which is what a QML image takes as its source.
        thumbnail = QUrl::fromLocalFile(thumbnail).toString();
        m_store = std::make_unique<TestStore>();
        // The settings are one instance shared by all the tests, and init() does not put them
        // back. A test that writes to them has to restore them itself, as followsTheSettings()
        // does.
        QVERIFY(runSync(AppSettings::I().load()).ok());
    }

    void init()
    {
        QDir(DownloadFolder::folderPath()).removeRecursively();
        server = std::make_unique<TestServer>();
        server->json(QStringLiteral("POST"), QStringLiteral("/app/api/grab/start"), 422, R"({"error":"Clipul nu este disponibil."})");
        ServiceAddresses::overrideForTests(ServiceAddresses::forBackendHost(server->url()));
        player = std::make_unique<AppPlayer>(&output, Preferences::process());
        QVERIFY(runSync(player->initialize()).ok());
        downloads = std::make_unique<DownloadService>(Preferences::process(), ServiceAddresses::current(), FFmpegRunner::current());
        useYoutubeFetch(*downloads, [this](QString video, QString part, CancelSignal::Ptr cancel,
                                          ProgressCallback progress) -> QCoro::Task<> {
            fetched << video;
            if (progress)
                progress(0.25);
            const auto wait = slowVideos.contains(video) ? std::chrono::milliseconds(60s) : std::chrono::milliseconds(40ms);
            co_await cancellableDelay(wait, cancel);
            if (failingVideos.contains(video))
                throw ApiException(QStringLiteral("no audio stream"));
            TestFiles::write(part, TestFiles::readAll(m4a));
        });
        platform = FakeVideoPlatform::Setup();
        platform.video = videoInfo(1, thumbnail);
        platform.found = QList<VideoInfo>{videoInfo(1, thumbnail), videoInfo(2, thumbnail, std::nullopt)};
        platform.playlist = PlaylistInfo{QStringLiteral("PL1"), QStringLiteral("Lista mea")};
        platform.playlistVideos = videos(3, thumbnail);
        failingVideos.clear();
        slowVideos.clear();
        fetched.clear();
        output.stop();
        output.opened.clear();
        output.stops = 0;
    }

    // Takes the services down in a fixed order once nothing runs any more. A transfer still in
    // progress would go on using the fetch, which reads members of this object.
    void cleanup()
    {
        // The pointer is null when init() gave up early, for example when the player did not
        // initialize, since the service is made after that.
        if (downloads)
            QTRY_COMPARE_WITH_TIMEOUT(downloads->running(), 0, 20000);
        downloads.reset();
        player.reset();
        server.reset();
        SONIVRA_NO_QML_WARNINGS();
    }

    void cleanupTestCase() { m_store.reset(); }

    // Below an hour there are two fields, both padded to two digits: 187 = 3 × 60 + 7 gives
    // "03:07". From an hour on there are three, and the hours are not padded: 3723 = 3600 + 2 × 60
    // + 3 gives "1:02:03".
    void durationText_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("minutes and seconds") << 187 << "03:07";
        QTest::newRow("just under an hour") << 59 * 60 + 5 << "59:05";
        QTest::newRow("an hour and more") << 61 * 60 + 5 << "1:01:05";
        QTest::newRow("hours, minutes, seconds") << 3723 << "1:02:03";
        QTest::newRow("nothing") << 0 << "00:00";
        QTest::newRow("ten hours") << 36000 << "10:00:00";
    }

    void durationText()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        // The leading :: is needed because this test function has the same name and would hide the
        // free function.
        QCOMPARE(::durationText(std::chrono::seconds(seconds)), text);
    }

    // What the user typed wrong, or what the platform refused, lands in the banner.
    // A failure yt-dlp reported that one press can mend: the bot check offers the browser's
    // cookies, an extractor too old for the page a newer yt-dlp (installed verified); each then
    // runs the failed step again. A newer yt-dlp is offered once for the same link.
    void whatOnePressCanDo()
    {
        const QString calls = home.filePath(QStringLiteral("yt-args.calls"));
        QFile::remove(calls);
        qputenv("SONIVRA_YT_DLP", TestFiles::fromBuild(QStringLiteral(FIXTURES "/yt-dlp/fake-yt-dlp")).toLocal8Bit());
        qputenv("FAKE_YTDLP_ARGS", home.filePath(QStringLiteral("yt-args")).toLocal8Bit());
        qputenv("FAKE_YTDLP_MODE", "botcheck");
        const auto restore = qScopeGuard([] {
            qunsetenv("SONIVRA_YT_DLP");
            qunsetenv("FAKE_YTDLP_MODE");
            YtDlpProgram::useCookiesFrom(QString());
            runSync(AppSettings::I().setYtDlpCookies(QString()));
        });
        // As the root does: the cookies chosen go with yt-dlp's next run.
        const QMetaObject::Connection wired = connect(&AppSettings::I(), &AppSettings::changed, this,
                                                      [] { YtDlpProgram::useCookiesFrom(AppSettings::I().ytDlpCookies()); });
        const auto unwire = qScopeGuard([wired] { disconnect(wired); });
        platform.video.reset(); // the real client, over the stand-in yt-dlp
        TestServer releases;
        const QString at = QStringLiteral("/d/2026.12.01/");
        for (const char *name : {"SHA2-256SUMS", "SHA2-256SUMS.sig"})
            releases.bytes(at + QLatin1String(name), TestFiles::readAll(TestFiles::fromBuild(QStringLiteral(FIXTURES "/yt-dlp-release/") + QLatin1String(name))));
        releases.bytes(at + YtDlpInstaller::releaseName(), TestFiles::readAll(TestFiles::fromBuild(QStringLiteral(FIXTURES "/yt-dlp-release/release"))));
        YtDlpUpdater updater(AppSettings::I(), *downloads, Preferences::process(),
                             {releases.url(at), TestFiles::fromBuild(QStringLiteral(FIXTURES "/yt-dlp-release/release-key.asc"))});
        QDir(QFileInfo(YtDlpProgram::installedPath()).absolutePath()).removeRecursively();
        YoutubeScreenState state(*downloads, FakeVideoPlatform::factory(platform), *player, AppSettings::I(), &updater);
        state.setLinkText(QStringLiteral("dQw4w9WgXcQ"));

        QVERIFY(runSync(state.findAudio()).ok());
        QCOMPARE(state.error(), YtDlpFailure::sentence(YtDlpFailure::Kind::botCheck));
        QCOMPARE(state.errorAction(), QStringLiteral("Folosește cookie-urile din Firefox și reîncearcă"));
        QVERIFY(state.errorActionNote().contains(QStringLiteral("pe acest calculator")));
        QVERIFY(runSync(state.retryWithErrorAction()).ok());
        QCOMPARE(AppSettings::I().ytDlpCookies(), QStringLiteral("firefox"));
        QTRY_VERIFY_WITH_TIMEOUT(!state.card()->resolving() && state.card()->hasAudio(), 20000); // asked again, with the cookies
        QCOMPARE(TestFiles::readAll(calls).count('\n'), 2);
        QVERIFY(TestFiles::readAll(calls).split('\n').at(1).contains("--cookies-from-browser firefox"));

        qputenv("FAKE_YTDLP_MODE", "outdated");
        QFile::remove(calls);
        state.setLinkText(QStringLiteral("https://youtu.be/dQw4w9WgXcQ"));
        QVERIFY(runSync(state.findAudio()).ok());
        QCOMPARE(state.error(), YtDlpFailure::sentence(YtDlpFailure::Kind::extractor));
        QCOMPARE(state.errorAction(), QStringLiteral("Actualizează yt-dlp și reîncearcă"));
        QVERIFY(runSync(state.retryWithErrorAction()).ok());
        QCOMPARE(TestFiles::readAll(YtDlpProgram::installedPath()),
                 TestFiles::readAll(TestFiles::fromBuild(QStringLiteral(FIXTURES "/yt-dlp-release/release"))));
        QTRY_COMPARE_WITH_TIMEOUT(TestFiles::readAll(calls).count('\n'), 2, 20000); // the step again
        QTRY_VERIFY(!state.card()->resolving());
        QCOMPARE(state.error(), YtDlpFailure::sentence(YtDlpFailure::Kind::extractor)); // this stand-in stays too old
        QCOMPARE(state.errorAction(), QString());
        QDir(QFileInfo(YtDlpProgram::installedPath()).absolutePath()).removeRecursively();
    }

    // What the user typed wrong, or what the platform refused, lands in the banner.
    void inputErrors_data()
    {
        QTest::addColumn<YoutubeScreenState::Mode>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("platformFails");
        QTest::addColumn<QString>("error");
        // Blanks and line breaks alone count as no input. The five rows with "false" fail on the
        // text itself; the three with "true" give input of a valid form, so the request reaches
        // the platform and fails there.
        QTest::newRow("link empty") << YoutubeScreenState::Link << " \n" << false << "Lipește un link sau ID YouTube.";
        QTest::newRow("search empty") << YoutubeScreenState::Search << "  " << false << "Scrie ce melodie cauți.";
        QTest::newRow("playlist link empty") << YoutubeScreenState::List << "" << false << "Lipește un link de playlist.";
        QTest::newRow("words are no link") << YoutubeScreenState::Link << "never gonna" << false << "Introdu un link sau ID YouTube valid.";
        // The address does carry a list parameter, but list mode refuses it on the short host and
        // says what kind of link it wants.
        QTest::newRow("a short link is no playlist") << YoutubeScreenState::List << "https://youtu.be/x?list=PL1" << false
                                                     << "Introdu un link de listă YouTube HTTPS valid.";
        QTest::newRow("the platform refuses the video") << YoutubeScreenState::Link << "dQw4w9WgXcQ" << true
                                                        << "Nu pot citi acest clip. Verifică linkul și reîncearcă.";
        QTest::newRow("the search fails") << YoutubeScreenState::Search << "cântec" << true << "Căutarea a eșuat. Verifică conexiunea și reîncearcă.";
        QTest::newRow("the playlist fails") << YoutubeScreenState::List << "https://www.youtube.com/playlist?list=PL1" << true
                                            << "Nu am putut încărca lista. Verifică linkul și reîncearcă.";
    }

    void inputErrors()
    {
        QFETCH(YoutubeScreenState::Mode, mode);
        QFETCH(QString, text);
        QFETCH(bool, platformFails);
        QFETCH(QString, error);
        platform.failing = platformFails;
        auto state = makeState();
        state->chooseMode(mode);
        if (mode == YoutubeScreenState::Search)
            state->setSearchText(text);
        else
            state->setLinkText(text);
        QVERIFY(runMain(*state).ok());
        QCOMPARE(state->error(), error);
        QVERIFY(!state->card()->resolving() && !state->listBusy() && !state->card()->hasAudio());
        QVERIFY(!state->showEmpty());
        QVERIFY(state->mainEnabled());
    }

    void mainButtonTwiceResolvesOnce()
    {
        platform.answerDelay = 150ms;
        auto state = makeState();
        state->setLinkText(QStringLiteral("  https://youtu.be/v0000000001 "));
        QSignalSpy focus(state.get(), &YoutubeScreenState::dropFocus);
        auto first = runAsync(state->findAudio());
        QVERIFY(state->card()->resolving() && state->mainBusy() && !state->mainEnabled());
        QVERIFY(!state->showEmpty());
        QVERIFY(runSync(state->findAudio()).ok()); // meets "resolving" and returns at once
        QTRY_VERIFY(first->done);
        QCOMPARE(*platform.questions, 1);
        QCOMPARE(focus.size(), 1);
        QVERIFY(!state->card()->resolving());
        QCOMPARE(state->card()->audioTitle(), QStringLiteral("Piesa 1"));
        QCOMPARE(state->card()->audio()->url, link(1));
        QCOMPARE(state->card()->audioInfo(), QStringLiteral("M4A"));
        QCOMPARE(state->card()->saveLabel(), QStringLiteral("Salvează M4A"));
    }

    // Results keep their place while the user looks at the other modes; a mode change drops the
    // audio card but keeps the error.
    void searchResultsSurviveTheOtherModes()
    {
        auto state = makeState();
        state->chooseMode(YoutubeScreenState::Search);
        QCOMPARE(state->mainLabel(), QStringLiteral("Caută"));
        state->setSearchText(QStringLiteral("  piesa "));
        QVERIFY(runMain(*state).ok());
        YoutubeResultsModel *rows = state->songs()->results();
        QCOMPARE(rows->count(), 2);
        QCOMPARE(rows->data(rows->index(0), YoutubeResultsModel::line).toString(), QStringLiteral("Canal • 03:07"));
        QCOMPARE(rows->data(rows->index(1), YoutubeResultsModel::line).toString(), QStringLiteral("Canal")); // no duration
        // Nothing but a new search touches the rows (their pictures would load again).
        QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
        QSignalSpy changes(rows, &QAbstractItemModel::dataChanged);

        state->pickResult(1);
        QCOMPARE(state->linkText(), link(2));
        QVERIFY(state->card()->hasAudio());
        state->chooseMode(YoutubeScreenState::Link);
        QVERIFY(!state->card()->hasAudio());
        QCOMPARE(state->mainLabel(), QStringLiteral("Obține audio"));
        state->setLinkText(QString());
        QVERIFY(runSync(state->findAudio()).ok());
        QCOMPARE(state->error(), QStringLiteral("Lipește un link sau ID YouTube."));
        state->chooseMode(YoutubeScreenState::Search);
        QCOMPARE(state->songs()->results()->count(), 2);
        QVERIFY(!state->error().isEmpty());
        QCOMPARE(resets.size() + changes.size(), 0);
    }

    void pickingAResultWhileAPreviewPlays()
    {
        auto state = makeState();
        state->chooseMode(YoutubeScreenState::Search);
        state->setSearchText(QStringLiteral("piesa"));
        QVERIFY(runMain(*state).ok());
        state->pickResult(0);
        QVERIFY(runSync(state->card()->togglePreview()).ok());
        QTRY_VERIFY(state->card()->previewPlaying());
        QCOMPARE(player->tracks().size(), 1);
        QCOMPARE(player->tracks().first().title, QStringLiteral("Piesa 1"));
        QVERIFY(player->tracks().first().local);
        QCOMPARE(std::optional<QString>(player->tracks().first().source), state->card()->previewPath());
        QCOMPARE(transferOf(link(1))->kind, TransferKind::youtubePreview);
        const int stops = output.stops;

        state->pickResult(1);
        QVERIFY(!state->card()->previewPlaying() && !state->card()->previewLoading() && !state->card()->previewPath());
        QCOMPARE(output.state(), AudioOutput::State::playing); // the player goes on
        QCOMPARE(output.stops, stops);
        QCOMPARE(state->mode(), YoutubeScreenState::Search);
        QCOMPARE(state->songs()->results()->count(), 2);
        QCOMPARE(state->card()->audioTitle(), QStringLiteral("Piesa 2"));

        // The new result's preview, then a press while it plays pauses the player.
        QVERIFY(runSync(state->card()->togglePreview()).ok());
        QTRY_VERIFY(state->card()->previewPlaying());
        QCOMPARE(player->currentTitle(), QStringLiteral("Piesa 2"));
        QVERIFY(runSync(state->card()->togglePreview()).ok());
        QCOMPARE(output.state(), AudioOutput::State::paused);
        QVERIFY(!state->card()->previewPlaying());
        QCOMPARE(fetched.size(), 2);
    }

    void pressingPreviewWhileItIsFetchedStopsTheFetch()
    {
        slowVideos << link(1);
        auto state = makeState();
        state->setLinkText(link(1));
        QVERIFY(runMain(*state).ok());
        auto preview = runAsync(state->card()->togglePreview());
        QTRY_VERIFY(fetched.contains(link(1)));
        QVERIFY(state->card()->previewLoading());
        QVERIFY(runSync(state->card()->togglePreview()).ok());
        QTRY_VERIFY(preview->done);
        QVERIFY(!preview->error);
        QVERIFY(!state->card()->previewLoading() && !state->card()->previewPlaying());
        QCOMPARE(state->error(), QString());
        QVERIFY(output.opened.isEmpty());
        QTRY_COMPARE(transferOf(link(1))->state, TransferState::paused);
    }

    void aPreviewThatCannotPlayShowsWhy()
    {
        AppPlayer silent(nullptr, Preferences::process()); // no output: every open fails
        YoutubeScreenState state(*downloads, FakeVideoPlatform::factory(platform), silent, AppSettings::I());
        state.setLinkText(link(1));
        QVERIFY(runMain(state).ok());
        QVERIFY(runSync(state.card()->togglePreview()).ok());
        QCOMPARE(state.error(), QStringLiteral("Redarea a eșuat: ") + AppPlayer::openFailedMessage());
        QVERIFY(!state.card()->previewLoading() && !state.card()->previewPlaying());
    }

    void formatDropsTheCardQualityKeepsIt()
    {
        auto state = makeState();
        state->chooseFormat(QStringLiteral("mp3"));
        QCOMPARE(state->mainLabel(), QStringLiteral("Obține MP3"));
        state->setLinkText(link(1));
        QVERIFY(runMain(*state).ok());
        QCOMPARE(state->card()->audioInfo(), state->quality() + QStringLiteral(" kbps • MP3"));
        state->chooseQuality(QStringLiteral("128"));
        QVERIFY(state->card()->hasAudio());
        QCOMPARE(state->card()->audioInfo(), QStringLiteral("128 kbps • MP3"));
        // Choosing again what is chosen changes nothing.
        state->chooseFormat(QStringLiteral("mp3"));
        state->chooseMode(YoutubeScreenState::Link);
        QVERIFY(state->card()->hasAudio());
        QCOMPARE(state->mode(), YoutubeScreenState::Link);
        QCOMPARE(state->card()->saveLabel(), QStringLiteral("Salvează MP3"));
        state->chooseFormat(QStringLiteral("m4a"));
        QVERIFY(!state->card()->hasAudio());
        QVERIFY(state->showEmpty());
        QCOMPARE(state->quality(), QStringLiteral("128"));
    }

    void followsTheSettings()
    {
        QVERIFY(runSync(AppSettings::I().setYtFormat(QStringLiteral("m4a"))).ok());
        auto state = makeState();
        state->chooseQuality(QStringLiteral("64"));
        state->setLinkText(link(1));
        QVERIFY(runMain(*state).ok());
        QVERIFY(runSync(AppSettings::I().setYtFormat(QStringLiteral("mp3"))).ok());
        QVERIFY(runSync(AppSettings::I().setYtQuality(QStringLiteral("192"))).ok());
        QCOMPARE(state->format(), QStringLiteral("mp3"));
        QCOMPARE(state->quality(), QStringLiteral("192"));
        QVERIFY(!state->card()->hasAudio());
        QVERIFY(runSync(AppSettings::I().setYtFormat(QStringLiteral("m4a"))).ok());
        QVERIFY(runSync(AppSettings::I().setYtQuality(QStringLiteral("320"))).ok());
    }

    // The card and the search without the page: each reports by its own signals, and a failure
    // of what the page awaits is the page's to show.
    void thePartsOnTheirOwn()
    {
        FakeVideoPlatform::Setup refusing = platform;
        refusing.failing = true;
        YoutubeService service(downloads.get(), FakeVideoPlatform::factory(platform));
        YoutubeService broken(downloads.get(), FakeVideoPlatform::factory(refusing));

        LinkCard lost(broken, *downloads, *player);
        QSignalSpy lostFailed(&lost, &LinkCard::failed);
        QVERIFY(!runSync(lost.resolve(link(1), AudioFormat::m4a)).ok());
        QVERIFY(!lost.hasAudio() && !lost.resolving() && lostFailed.isEmpty());

        LinkCard card(service, *downloads, *player);
        QSignalSpy failed(&card, &LinkCard::failed);
        QSignalSpy cleared(&card, &LinkCard::cleared);
        QSignalSpy snack(&card, &LinkCard::snack);
        card.setQuality(QStringLiteral("192"));
        QVERIFY(runSync(card.resolve(link(1), AudioFormat::mp3)).ok());
        QCOMPARE(card.audioInfo(), QStringLiteral("192 kbps • MP3"));
        QCOMPARE(card.saveLabel(), QStringLiteral("Salvează MP3"));
        failingVideos << link(1);
        QVERIFY(runSync(card.save()).ok());
        QCOMPARE(failed.size(), 1);
        QVERIFY(failed.first().first().toString().startsWith(QStringLiteral("Descărcarea a eșuat: ")));
        failingVideos.clear();
        QVERIFY(runSync(card.save()).ok());
        QCOMPARE(cleared.size(), 2); // each save starts clean
        QCOMPARE(snack.size(), 1);
        card.drop();
        QVERIFY(!card.hasAudio() && card.audioInfo().isEmpty());

        YoutubeSearch search(service);
        QAbstractItemModelTester tester(search.results(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(runSync(search.search(QStringLiteral("piesa"))).ok());
        QCOMPARE(search.results()->count(), 2);
        QCOMPARE(search.at(1)->url, link(2));
        QVERIFY(!search.at(2) && !search.at(-1));
        YoutubeSearch none(broken);
        QVERIFY(!runSync(none.search(QStringLiteral("piesa"))).ok());
        QVERIFY(none.results()->count() == 0 && !none.busy());
    }

    void savingReportsProgressThenTheSnack()
    {
        auto state = makeState();
        state->setLinkText(link(1));
        QVERIFY(runMain(*state).ok());
        QSignalSpy snack(state.get(), &YoutubeScreenState::snack);
        QList<double> seen;
        connect(state->card(), &LinkCard::progressChanged, this, [&] {
            if (state->card()->saving())
                seen << state->card()->progress();
        });
        QVERIFY(runSync(state->card()->save()).ok());
        QCOMPARE(snack.size(), 1);
        QCOMPARE(snack.first().first().toString(), QStringLiteral("Salvat în folderul Sonivra ✓"));
        QVERIFY(!state->card()->saving());
        QCOMPARE(savedFiles(), QStringList{QStringLiteral("Piesa 1.m4a")});
        QVERIFY(seen.size() >= 2);
        QCOMPARE(seen.first(), 0.0);
        QVERIFY(std::any_of(seen.begin(), seen.end(), [](double p) { return p > 0 && p < 1; }));
        // Once per percent at most, however many chunks the save wrote.
        QVERIFY2(seen.size() <= 102, qPrintable(QString::number(seen.size())));
        QCOMPARE(transferOf(link(1))->kind, TransferKind::youtube);
    }

    void savingFailuresShowTheMessage()
    {
        failingVideos << link(1);
        auto state = makeState();
        state->setLinkText(link(1));
        QVERIFY(runMain(*state).ok());
        QVERIFY(runSync(state->card()->save()).ok());
        QCOMPARE(state->error(), QStringLiteral("Descărcarea a eșuat: ") + *transferOf(link(1))->error);
        QVERIFY(!state->card()->saving() && state->card()->hasAudio());

        // Paused from the transfers page: that is a failure of this save too.
        failingVideos.clear();
        slowVideos << link(1);
        state->chooseFormat(QStringLiteral("mp3"));
        QVERIFY(runMain(*state).ok());
        auto saving = runAsync(state->card()->save());
        QTRY_VERIFY(state->card()->saving() && fetched.size() == 2);
        QCOMPARE(state->card()->progressText(), QStringLiteral("20%"));
        downloads->pause(downloads->tasks().first()->id);
        QTRY_VERIFY(saving->done);
        QCOMPARE(state->error(), QStringLiteral("Descărcarea a eșuat: Descărcare întreruptă. O poți relua din Descărcări."));
    }

    void playlistOfThreeWithOneFailing()
    {
        failingVideos << link(2);
        auto state = makeState();
        state->chooseMode(YoutubeScreenState::List);
        state->setLinkText(QStringLiteral("https://www.youtube.com/playlist?list=PL1"));
        QVERIFY(runMain(*state).ok());
        QCOMPARE(state->playlist()->heading(), QStringLiteral("Lista mea • 3 melodii"));
        QCOMPARE(state->downloadAllLabel(), QStringLiteral("Descarcă toate (M4A)"));
        QSignalSpy snack(state.get(), &YoutubeScreenState::snack);
        QStringList progress;
        connect(state.get(), &YoutubeScreenState::changed, this, [&] {
            if (state->playlist()->downloading() && !progress.contains(state->playlist()->progressText()))
                progress << state->playlist()->progressText();
        });
        QVERIFY(runSync(state->savePlaylist()).ok());
        QCOMPARE(fetched, (QStringList{link(1), link(2), link(3)}));
        QCOMPARE(progress, (QStringList{"Descarc 0 / 3…", "Descarc 1 / 3…", "Descarc 2 / 3…", "Descarc 3 / 3…"}));
        QCOMPARE(snack.size(), 1);
        QCOMPARE(snack.first().first().toString(), QStringLiteral("2/3 descărcate (1 eșuate)"));
        QCOMPARE(savedFiles(), (QStringList{"Piesa 1.m4a", "Piesa 3.m4a"}));
        QVERIFY(!state->playlist()->downloading());

        failingVideos.clear();
        QVERIFY(runSync(state->savePlaylist()).ok());
        QCOMPARE(snack.last().first().toString(), QStringLiteral("Lista descărcată în Sonivra ✓"));
    }

    // Pausing the running file from the transfers page ends the run at once; the stop button
    // lets the running file finish.
    void stoppingTheRun()
    {
        slowVideos << link(2);
        auto state = makeState();
        state->chooseMode(YoutubeScreenState::List);
        state->setLinkText(QStringLiteral("https://www.youtube.com/playlist?list=PL1"));
        QVERIFY(runMain(*state).ok());
        QSignalSpy snack(state.get(), &YoutubeScreenState::snack);
        auto run = runAsync(state->savePlaylist());
        QTRY_VERIFY(fetched.contains(link(2)));
        QVERIFY(!state->mainEnabled());
        downloads->pause(transferOf(link(2))->id);
        QTRY_VERIFY(run->done);
        QCOMPARE(snack.first().first().toString(), QStringLiteral("Lista oprită: 1/3 descărcate."));
        QVERIFY(!fetched.contains(link(3)));
        QCOMPARE(state->playlist()->processed(), 1);

        slowVideos.clear();
        fetched.clear();
        run = runAsync(state->savePlaylist());
        QTRY_VERIFY(!fetched.isEmpty());
        state->playlist()->requestStop();
        QTRY_VERIFY(run->done);
        QCOMPARE(fetched, QStringList{link(1)});
        QCOMPARE(snack.last().first().toString(), QStringLiteral("Lista oprită: 1/3 descărcate."));
    }

    void closingThePageEndsTheRunBeforeTheNextVideo()
    {
        auto state = makeState();
        state->chooseMode(YoutubeScreenState::List);
        state->setLinkText(QStringLiteral("https://www.youtube.com/playlist?list=PL1"));
        QVERIFY(runMain(*state).ok());
        auto run = runAsync(state->savePlaylist());
        QTRY_VERIFY(!fetched.isEmpty());
        state.reset();
        QTRY_VERIFY(run->done);
        QTRY_COMPARE(transferOf(link(1))->state, TransferState::done); // the running file goes on
        QTest::qWait(150);
        QCOMPARE(fetched, QStringList{link(1)});
    }

    // The list shows at most 30 titles and sums up the rest: 45 − 30 = 15 and 31 − 30 = 1, while
    // exactly 30 leaves no extra line. The heading counts all the videos, and a list without a
    // title is headed "Playlist".
    void longPlaylistsShowThirtyTitles_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("more");
        QTest::newRow("45") << 45 << "Mix" << "Mix • 45 melodii" << "… și încă 15";
        QTest::newRow("exactly 30") << 30 << "Mix" << "Mix • 30 melodii" << "";
        QTest::newRow("no title") << 31 << "" << "Playlist • 31 melodii" << "… și încă 1";
    }

    void longPlaylistsShowThirtyTitles()
    {
        QFETCH(int, count);
        QFETCH(QString, title);
        QFETCH(QString, heading);
        QFETCH(QString, more);
        platform.playlist->title = title;
        platform.playlistVideos = videos(count, thumbnail);
        auto state = makeState();
        state->chooseMode(YoutubeScreenState::List);
        state->setLinkText(QStringLiteral("https://www.youtube.com/playlist?list=PL1"));
        QVERIFY(runMain(*state).ok());
        QCOMPARE(state->playlist()->titles().size(), 30);
        QCOMPARE(state->playlist()->titles().last(), QStringLiteral("Piesa 30"));
        QCOMPARE(state->playlist()->heading(), heading);
        QCOMPARE(state->playlist()->more(), more);
    }

    // The page clicked through: every mode, the fields, the cards, the banner.
    void pageClickedThrough()
    {
        // A third result whose picture does not exist, used further down to see what a tile does
        // when its image fails to load.
        platform.found->append(videoInfo(3, QStringLiteral("file:///nowhere/missing.png")));
        auto state = makeState();
        // Declared after the state, so the harness and its page are destroyed first and the page
        // never outlives the state it shows.
        QmlHarness harness(1000, 1400);
        QQuickItem *root = loadPage(harness, state.get());
        QVERIFY(root);

        // Link mode, empty: the empty state; the main button names the format.
        QVERIFY(QmlHarness::findVisible(root, "linkField"));
        QVERIFY(!QmlHarness::findVisible(root, "searchField"));
        QVERIFY(QmlHarness::findVisible(root, "emptyState"));
        QCOMPARE(QmlHarness::findVisible(root, "mainButton")->property("label").toString(), QStringLiteral("Obține audio"));
        // The quality chips belong to MP3 and stay hidden while M4A is chosen.
        QVERIFY(!QmlHarness::findVisible(root, "quality320"));
        QmlHarness::click(QmlHarness::findVisible(root, "mainButton"));
        QTRY_VERIFY(QmlHarness::findVisible(root, "errorBanner"));
        QCOMPARE(QmlHarness::findVisible(root, "errorBanner")->property("message").toString(), QStringLiteral("Lipește un link sau ID YouTube."));
        QVERIFY(!QmlHarness::findVisible(root, "emptyState"));

        // MP3 with its chips; paste a link; get the audio.
        QmlHarness::click(segment(root, "formatSelector", QStringLiteral("MP3")));
        QVERIFY(QmlHarness::findVisible(root, "quality320")->property("selected").toBool());
        QmlHarness::click(QmlHarness::findVisible(root, "quality192"));
        QVERIFY(QmlHarness::findVisible(root, "quality192")->property("selected").toBool());
        QCOMPARE(QmlHarness::findVisible(root, "mainButton")->property("label").toString(), QStringLiteral("Obține MP3"));
        // Pasting trims the text: the blanks in front and the line break behind are gone from the
        // field. The cursor ends up after the last character, at 28, the length of the bare link.
        QGuiApplication::clipboard()->setText(QStringLiteral("  https://youtu.be/v0000000001\n"));
        QmlHarness::click(QmlHarness::findVisible(root, "pasteButton"));
        QQuickItem *field = QmlHarness::findVisible(root, "linkField");
        QCOMPARE(field->property("text").toString(), QStringLiteral("https://youtu.be/v0000000001"));
        QCOMPARE(field->property("cursorPosition").toInt(), 28);
        QmlHarness::click(QmlHarness::findVisible(root, "mainButton"));
        QTRY_VERIFY(QmlHarness::findVisible(root, "audioCard"));
        QVERIFY(!QmlHarness::findVisible(root, "errorBanner"));
        QCOMPARE(itemText(root, "audioTitle"), QStringLiteral("Piesa 1"));
        QCOMPARE(itemText(root, "audioInfo"), QStringLiteral("192 kbps • MP3"));
        // Looked up inside the card, and waited for, because a picture becomes visible only after
        // it has loaded.
        QTRY_VERIFY(QmlHarness::findVisible(QmlHarness::findVisible(root, "audioCard"), "thumbnail"));
        QmlHarness::click(QmlHarness::findVisible(root, "previewButton"));
        QTRY_VERIFY(QmlHarness::findVisible(root, "previewButton")->property("playing").toBool());

        // Search: Enter runs it; the tiles stay above the picked audio.
        QmlHarness::click(segment(root, "modeSelector", QStringLiteral("Caută")));
        QVERIFY(!QmlHarness::findVisible(root, "audioCard"));
        QQuickItem *search = QmlHarness::findVisible(root, "searchField");
        search->forceActiveFocus();
        type(&harness.window(), "piesa");
        QTest::keyClick(&harness.window(), Qt::Key_Return);
        QTRY_COMPARE(QmlHarness::named(root, "resultTile").size(), 3);
        // The second result has no duration, so its line is the channel name alone, with no
        // separator.
        QCOMPARE(QmlHarness::findVisible(QmlHarness::named(root, "resultTile")[1], "line")->property("text").toString(), QStringLiteral("Canal"));
        // A picture that cannot be loaded leaves its space empty.
        QQuickItem *missing = QmlHarness::named(root, "resultTile")[2];
        QTRY_COMPARE(QmlHarness::named(missing, "thumbnail").first()->property("status").toInt(), 3); // Image.Error
        QVERIFY(!QmlHarness::named(missing, "thumbnail").first()->isVisible());
        // The picture is hidden but the item around it keeps its width, so the text of this tile
        // stays in line with the others.
        QCOMPARE(QmlHarness::named(missing, "thumbnail").first()->parentItem()->width(), 76.0);
        const QStringList warnings = QmlHarness::takeWarnings();
        // The missing picture is bound to cause a warning, and every warning so far must be about
        // it. The list is checked for content first because all_of() is true for an empty one.
        QVERIFY(!warnings.isEmpty());
        QVERIFY(std::all_of(warnings.begin(), warnings.end(), [](const QString &w) { return w.contains(QLatin1String("missing.png")); }));
        QmlHarness::click(QmlHarness::named(root, "resultTile")[1]);
        QTRY_VERIFY(QmlHarness::findVisible(root, "audioCard"));
        QCOMPARE(itemText(root, "audioTitle"), QStringLiteral("Piesa 2"));
        QCOMPARE(QmlHarness::named(root, "resultTile").size(), 3);

        // Listă: the same field, the playlist card, download all.
        QmlHarness::click(segment(root, "modeSelector", QStringLiteral("Listă")));
        // Link and list mode share one text, and picking the second tile wrote that result's
        // address into it.
        QCOMPARE(QmlHarness::findVisible(root, "linkField")->property("text").toString(), link(2));
        QGuiApplication::clipboard()->setText(QStringLiteral("https://www.youtube.com/playlist?list=PL1"));
        QmlHarness::click(QmlHarness::findVisible(root, "pasteButton"));
        QCOMPARE(QmlHarness::findVisible(root, "mainButton")->property("label").toString(), QStringLiteral("Încarcă lista"));
        QmlHarness::click(QmlHarness::findVisible(root, "mainButton"));
        QTRY_VERIFY(QmlHarness::findVisible(root, "playlistCard"));
        QCOMPARE(itemText(root, "heading"), QStringLiteral("Lista mea • 3 melodii"));
        QCOMPARE(QmlHarness::named(root, "playlistTitle").size(), 3);
        QVERIFY(!QmlHarness::findVisible(root, "moreTitles"));
        QCOMPARE(QmlHarness::findVisible(root, "downloadAllButton")->property("label").toString(), QStringLiteral("Descarcă toate (MP3)"));
        QmlHarness::click(QmlHarness::findVisible(root, "downloadAllButton"));
        QTRY_VERIFY(QmlHarness::findVisible(root, "stopButton"));
        // Three files are fetched and converted to MP3 one after another, so this waits much
        // longer than the other steps.
        QTRY_COMPARE_WITH_TIMEOUT(itemText(root, "snackBar"), QStringLiteral("Lista descărcată în Sonivra ✓"), 30000);
        QVERIFY(QmlHarness::findVisible(root, "downloadAllButton"));
        // Exactly the three videos of the list; the preview played earlier has left no file in
        // this folder.
        QCOMPARE(savedFiles().size(), 3);
        harness.window().close();
    }

    // From the keyboard: Return on the main button acts and the focus stays on it; a field that
    // held the focus gives it up when its text is taken.
    void theMainButtonKeepsTheKeyboardFocus()
    {
        auto state = makeState();
        QmlHarness harness(1000, 900);
        QQuickItem *root = loadPage(harness, state.get());
        QVERIFY(root);
        QQuickItem *button = QmlHarness::findVisible(root, "mainButton");
        // The link field is empty, so Return on the button leads straight to the error banner, and
        // the focus can be checked after a completed action.
        button->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&harness.window(), Qt::Key_Return);
        QTRY_VERIFY(QmlHarness::findVisible(root, "errorBanner"));
        QVERIFY(button->hasActiveFocus());

        state->chooseMode(YoutubeScreenState::Search);
        QTRY_VERIFY(QmlHarness::findVisible(root, "searchField"));
        QQuickItem *field = QmlHarness::findVisible(root, "searchField");
        field->forceActiveFocus();
        type(&harness.window(), "piesa");
        QTest::keyClick(&harness.window(), Qt::Key_Return);
        QTRY_VERIFY(!QmlHarness::named(root, "resultTile").isEmpty());
        // The state asks for this through its dropFocus signal when it takes the text.
        QVERIFY(!field->hasActiveFocus());
        harness.window().close();
    }

    // In a short window: a picked result's card, below the tiles, is scrolled into view, and
    // the snack bar it causes leaves its button uncovered.
    void thePickedCardAndItsSnackStayInView()
    {
        auto state = makeState();
        // The window is 640 high, the number the card's edges are compared with below; too short
        // to show the tiles and the whole card without scrolling.
        QmlHarness harness(1000, 640);
        QQuickItem *root = loadPage(harness, state.get());
        QVERIFY(root);
        state->chooseMode(YoutubeScreenState::Search);
        state->setSearchText(QStringLiteral("piesa"));
        QVERIFY(runMain(*state).ok());
        QTRY_COMPARE(QmlHarness::named(root, "resultTile").size(), 2);
        QmlHarness::click(QmlHarness::named(root, "resultTile")[1]);
        QTRY_VERIFY(QmlHarness::findVisible(root, "audioCard"));
        // Gives an item's rectangle in window coordinates, so that items with different parents
        // can be compared.
        const auto sceneRect = [](QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
        QQuickItem *card = QmlHarness::findVisible(root, "audioCard");
        QTest::qWait(500); // laid out and scrolled
        // Both edges must lie inside the window, from 0 to 640: the page has to scroll far enough,
        // but not past the top of the card.
        QTRY_VERIFY2(sceneRect(card).bottom() <= 640 && sceneRect(card).top() >= 0, qPrintable(QString::number(sceneRect(card).bottom())));

        // Sent by hand, so the bar appears without a save having to run first.
        emit state->snack(QStringLiteral("Salvat în folderul Sonivra ✓"));
        QQuickItem *bar = root->findChild<QQuickItem *>("snackBar");
        QTRY_VERIFY(bar->property("shown").toBool());
        QTest::qWait(300); // the bar slides in
        QQuickItem *save = QmlHarness::findVisible(root, "saveButton");
        // The y axis points down, so the button is clear of the bar when its lower edge is at or
        // above the bar's upper edge.
        QVERIFY2(sceneRect(save).bottom() <= sceneRect(bar).top(),
                 qPrintable(QStringLiteral("%1 > %2").arg(sceneRect(save).bottom()).arg(sceneRect(bar).top())));
        harness.window().close();
    }

    // A link, MP3 chosen, "Obține MP3", "Salvează MP3": the real bytes from the HTTPS server,
    // converted by ffmpeg, land in the folder as an MP3.
    void endToEndMp3()
    {
        const QByteArray audio = TestFiles::readAll(m4a);
        server->bytes(QStringLiteral("/videoplayback"), audio, {.contentType = "audio/mp4", .chunkSize = 4096});
        // The size given for the stream is that of the bytes served, and the address points to the
        // path registered just above.
        platform.streams = {AudioStream{QStringLiteral("mp4"), 128000, audio.size(), 140,
                                        server->otherHostUrl(QStringLiteral("/videoplayback?lmt=7"))}};
        platform.video->title = QStringLiteral("Ton de test");
        // Copied after the title and the stream are in place, so the fetch has its own complete
        // set-up and needs nothing from this object.
        const FakeVideoPlatform::Setup setup = platform;
        useYoutubeFetch(*downloads, [setup](QString video, QString part, CancelSignal::Ptr cancel, ProgressCallback progress) {
            return downloadYoutubeAudio(video, part, cancel, progress, FakeVideoPlatform::factory(setup));
        });
        QmlHarness harness(1000, 1000);
        // Here the page gets its state from the composition root, so the wiring used by the
        // application is tested along with the page.
        QQuickItem *root = loadPageFromRoot(harness);
        QVERIFY(root);
        QmlHarness::click(segment(root, "formatSelector", QStringLiteral("MP3")));
        QQuickItem *field = QmlHarness::findVisible(root, "linkField");
        field->forceActiveFocus();
        type(&harness.window(), "https://www.youtube.com/watch?v=v0000000001");
        QmlHarness::click(QmlHarness::findVisible(root, "mainButton"));
        QTRY_VERIFY(QmlHarness::findVisible(root, "saveButton"));
        QCOMPARE(QmlHarness::findVisible(root, "saveButton")->property("label").toString(), QStringLiteral("Salvează MP3"));
        QmlHarness::click(QmlHarness::findVisible(root, "saveButton"));
        // The percentage is waited for first, which shows that the save really began before its
        // closing message is expected.
        QTRY_VERIFY(QmlHarness::findVisible(root, "percent"));
        QTRY_COMPARE_WITH_TIMEOUT(itemText(root, "snackBar"), QStringLiteral("Salvat în folderul Sonivra ✓"), 60000);
        // The file is named after the video's title, with the ending of the chosen format.
        QCOMPARE(savedFiles(), QStringList{QStringLiteral("Ton de test.mp3")});

        // A file name ending in .mp3 says nothing about the content, so ffprobe has to name MP3
        // both as the container format and as the codec. Renamed AAC bytes would not pass.
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=format_name:stream=codec_name,bit_rate",
                                                "-of", "default=noprint_wrappers=1",
                                                DownloadFolder::sonivraDir().filePath(QStringLiteral("Ton de test.mp3"))});
        QVERIFY(probe.waitForFinished(20000));
        QCOMPARE(probe.exitCode(), 0);
        const QString report = QString::fromUtf8(probe.readAllStandardOutput());
        QVERIFY2(report.contains(QLatin1String("codec_name=mp3")) && report.contains(QLatin1String("format_name=mp3")), qPrintable(report));
        // Shows that requests did reach the test server during the test.
        QVERIFY(!server->received().isEmpty());
        harness.window().close();
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the code that moc generates for it has to
// be included after the class.
SONIVRA_QML_TEST_MAIN(TestYoutubeScreen)
#include "tst_youtube_screen.moc"
