/*
 * Drives one page of the running shell through fixed scenes, fed by a client that answers from
 * constant tables instead of the network. The shell's second page gets a new state object whose
 * client is built on demand. Each scene then sets its inputs on that state, starts a coroutine,
 * lets the event loop run until the answer is in, and calls `shot`. Videos are computed from an
 * index alone, so each run shows the same ones, and their pictures are files shared through the
 * scratch folder.
 */
#include "youtube_scenes.h"

#include "core/async.h"
#include "features/home/home_shell_state.h"
#include "features/youtube/youtube_screen_state.h"
#include "services/downloads/download_service.h"
#include "services/player/app_player.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QUrl>

namespace {

// Answers with canned videos; the pictures are drawn into the scratch folder.
class CannedPlatform final : public VideoPlatformClient {
public:
    explicit CannedPlatform(QDir scratch) : m_scratch(std::move(scratch)) {}

    QCoro::Task<VideoInfo> video(QString url, CancelSignal::Ptr) override { co_return info(0, url); }
    QCoro::Task<QList<VideoInfo>> search(QString, int count, CancelSignal::Ptr) override
    {
        QList<VideoInfo> found;
        // Starts at 1, as index 0 is the video that a link resolves to: six results get ids
        // demo0000001 to demo0000006.
        for (int i = 0; i < std::min(count, 6); ++i)
            found << info(i + 1, {});
        co_return found;
    }
    QCoro::Task<PlaylistInfo> playlist(QString, CancelSignal::Ptr) override
    {
        co_return PlaylistInfo{QStringLiteral("PLdemo"), QStringLiteral("Hituri de vară 2026")};
    }
    QCoro::Task<QList<VideoInfo>> playlistVideos(QString, int max, CancelSignal::Ptr) override
    {
        QList<VideoInfo> videos;
        for (int i = 0; i < std::min(max, 45); ++i)
            videos << info(i + 1, {});
        co_return videos;
    }
    QCoro::Task<QList<AudioStream>> audioStreams(QString, CancelSignal::Ptr) override { co_return {}; }
    QCoro::Task<> bytes(AudioStream, qint64, ChunkCallback, CancelSignal::Ptr) override { co_return; }
    void close() override {}

private:
    // Builds the same video for the same index. The tables wrap while the id does not: index 9
    // gives id demo0000009 with the texts of entry 2.
    VideoInfo info(int i, const QString &url)
    {
        static const QStringList titles{QStringLiteral("Dua Lipa - Houdini (Official Music Video)"),
                                        QStringLiteral("Inna - Up (Lyric Video)"),
                                        QStringLiteral("The Weeknd - Blinding Lights"),
                                        QStringLiteral("Carla's Dreams - Sub Pielea Mea | Karaoke"),
                                        QStringLiteral("Lofi hip hop radio - beats to relax/study to, un titlu lung cât o zi"),
                                        QStringLiteral("Smiley - Oarecare (Live @ Sala Palatului)"),
                                        QStringLiteral("Subcarpați - Frunzuliță verde")};
        static const QStringList authors{QStringLiteral("Dua Lipa"), QStringLiteral("INNA"), QStringLiteral("The Weeknd"),
                                         QStringLiteral("Carla's Dreams"), QStringLiteral("Lofi Girl"),
                                         QStringLiteral("Smiley"), QStringLiteral("Subcarpați")};
        // Parallel to the titles and authors: `k` is bounded by the number of titles, so a title
        // added alone would read past the end here. A 0 leaves the duration unset.
        static const double durations[] = {187, 165, 200, 0, 3665, 245, 212};
        const int k = i % titles.size();
        VideoInfo v;
        v.id = QStringLiteral("demo%1").arg(i, 7, 10, QChar(u'0'));
        v.url = url.isEmpty() ? QStringLiteral("https://www.youtube.com/watch?v=") + v.id : url;
        v.title = titles.at(k);
        v.author = authors.at(k);
        if (durations[k] > 0)
            v.durationSeconds = durations[k];
        v.thumbnailHigh = v.thumbnailMedium = picture(k);
        return v;
    }

    // Draws each picture once per table entry and returns it as a file URL. Later videos with the
    // same entry, and other clients on the same folder, reuse the file.
    QString picture(int k)
    {
        const QString path = m_scratch.filePath(QStringLiteral("thumb-%1.png").arg(k));
        if (!QFile::exists(path)) {
            QImage image(320, 180, QImage::Format_RGB32);
            QPainter p(&image);
            QLinearGradient g(0, 0, 320, 180);
            // The remainder keeps the hue within 0 to 359: entry 6 starts at 318 and ends at 458 -
            // 360 = 98.
            g.setColorAt(0, QColor::fromHsv((k * 53) % 360, 200, 230));
            g.setColorAt(1, QColor::fromHsv((k * 53 + 140) % 360, 220, 90));
            p.fillRect(image.rect(), g);
            p.setPen(QPen(QColor(255, 255, 255, 170), 6));
            p.drawEllipse(QPointF(160, 90), 38 + k * 4, 38 + k * 4);
            p.end();
            image.save(path);
        }
        return QUrl::fromLocalFile(path).toString();
    }

    QDir m_scratch;
};

// Spawned coroutines and the page's bindings need a running event loop to move on, so this
// processes events instead of sleeping.
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

void shootYoutubeScenes(QQuickItem *shellRoot, const QDir &scratch, const std::function<void(const QString &)> &shot)
{
    QObject *shellPage = shellRoot->findChild<QObject *>(QStringLiteral("homeShell"));
    auto *shell = shellPage ? qobject_cast<HomeShellState *>(shellPage->property("screenState").value<QObject *>()) : nullptr;
    auto *pages = shellRoot->findChild<QQuickItem *>(QStringLiteral("pages"));
    // Returns without a single picture when the shell isn't as expected; the size check also
    // guards the `at(1)` below.
    if (!shell || !pages || pages->childItems().size() < 2)
        return;
    // Comes before the page is looked up, since a loader has no item until it is shown.
    shell->select(1);
    QQuickItem *page = pages->childItems().at(1);
    if (page->inherits("QQuickLoader")) // made on its first showing
        page = page->property("item").value<QQuickItem *>();
    if (!page)
        return;
    // The factory holds its own copy of `scratch`, so it doesn't depend on the caller's reference.
    auto *state = new YoutubeScreenState(DownloadService::I(), [scratch] { return std::make_unique<CannedPlatform>(scratch); },
                                         AppPlayer::I(), AppSettings::I(), nullptr, page);
    // Stored as a plain `QObject *`, the form in which the shell's own state is read above.
    page->setProperty("screenState", QVariant::fromValue<QObject *>(state));

    // Link: MP3 at 192 kbps, the video resolved.
    state->chooseFormat(QStringLiteral("mp3"));
    state->chooseQuality(QStringLiteral("192"));
    state->setLinkText(QStringLiteral("https://youtu.be/demo0000000"));
    Async::spawn(state->findAudio());
    settle(300);
    shot(QStringLiteral("09-youtube-link"));

    // Link with an error.
    state->chooseFormat(QStringLiteral("m4a"));
    state->setLinkText(QStringLiteral("https://vimeo.com/123"));
    Async::spawn(state->findAudio());
    settle(200);
    shot(QStringLiteral("10-youtube-link-error"));

    // Caută: results, one of them picked.
    state->chooseMode(YoutubeScreenState::Search);
    state->setSearchText(QStringLiteral("hituri vara"));
    Async::spawn(state->findSongs());
    settle(300);
    // Picked only after settling, because the results arrive through the event loop.
    state->pickResult(1);
    shot(QStringLiteral("11-youtube-search"));

    // Listă: 45 videos, 30 shown.
    state->chooseMode(YoutubeScreenState::List);
    state->setLinkText(QStringLiteral("https://www.youtube.com/playlist?list=PLdemo"));
    Async::spawn(state->readPlaylist());
    settle(300);
    // The page stays in this mode with its list loaded, and the caller takes a narrow picture of
    // it afterwards.
    shot(QStringLiteral("12-youtube-list"));
}
