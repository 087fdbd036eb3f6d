// Renders the window's pages to PNG files, for looking at them: the splash, the five pages of the
// shell wide and narrow, the YouTube page's modes, the settings page, the transfers page empty and
// with transfers, every shared control. The feature pages' other states come from their tests.
// Run by scripts/screenshots under Xvfb, so shader effects and the real font rendering apply.

#include "core/assets.h"
#include "core/language.h"
#include "core/preferences.h"
#include "support/transfer_arranging.h"
#include "root/root.h"
#include "features/home/home_shell_state.h"
#include "features/splash/splash_screen_state.h"
#include "services/downloads/download_service.h"
#include "youtube_scenes.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Drives the real interface in one window and grabs it after each change. Since main never enters
// the application's own event loop, this function runs events for a given time, and animations,
// page changes and asynchronous loading advance only while it does. The steps depend on order: the
// splash is left before the shell is used, each opened page is closed before the next, and the
// transfers page is shot empty before the stored transfers are loaded. The application's root is
// deleted before the control gallery takes its place.
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A page's state, read from the page (states made by the root are no children of it).
template<typename T>
T *stateOf(QObject *root, const QString &page)
{
    // Looks for the page by object name and reads its screenState property. Only when no such page
    // exists does it search the root's children by type. The result is null if neither finds a
    // state of type T.
    QObject *item = root->findChild<QObject *>(page);
    return item ? qobject_cast<T *>(item->property("screenState").value<QObject *>()) : root->findChild<T *>();
}

// Does nothing when no object has that name, so the following shot would show the page already
// open.
void push(QQuickItem *root, const char *buttonName)
{
    // The top-bar buttons are ToolButtons: clicking through their signal is enough here.
    if (auto *button = root->findChild<QObject *>(QString::fromLatin1(buttonName)))
        QMetaObject::invokeMethod(button, "clicked");
}

} // namespace

int main(int argc, char **argv)
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (argc < 3) {
        qWarning("usage: take_screenshots <asset folder> <output folder> [language]");
        return 2;
    }
    // The pages in a language of their own ("en"); none: their own texts.
    if (argc > 3)
        Language::use(QString::fromLocal8Bit(argv[3]));
    Assets::setFolder(QString::fromLocal8Bit(argv[1]));
    Assets::loadFonts();
    QGuiApplication::setFont(QFont(QStringLiteral("Space Grotesk")));
    const QDir out(QString::fromLocal8Bit(argv[2]));
    out.mkpath(QStringLiteral("."));

    QTemporaryDir storeDir;
    auto store = SqlitePreferences::open(storeDir.filePath(QStringLiteral("prefs.sqlite")));
    // Transfers of an earlier run: one saved, one paused, one failed with its message.
    store->write(QStringLiteral("transfersV2"), QStringLiteral(R"([
        {"id":"4","url":"https://example.com/a","name":"Imagine Dragons - Believer.mp3","state":"downloading","progress":0.42},
        {"id":"3","url":"https://example.com/b","name":"Lo-fi beats to study.m4a","state":"queued"},
        {"id":"2","url":"https://example.com/c","name":"Clip concert.mp4","state":"failed","error":"Serverul nu răspunde. Încearcă din nou."},
        {"id":"1","url":"https://example.com/d","name":"Podcast episodul 12.mp3","state":"done","progress":1}])"));
    Preferences::setForTests(store.get());

    QQmlEngine engine;
    Root::prepareEngine(engine);
    QQuickWindow window;
    window.setColor(QColor(0xFF07070C));
    window.resize(1280, 720);
    window.show();
    QQuickItem *root = Root::create(engine, window.contentItem(), {{QStringLiteral("splashDuration"), 600000}});
    if (!root)
        return 1;
    auto shot = [&](const QString &name) {
        settle(450);
        window.grabWindow().save(out.filePath(name + QStringLiteral(".png")));
    };

    settle(1200);
    window.grabWindow().save(out.filePath(QStringLiteral("01-splash.png")));
    stateOf<SplashScreenState>(root, QStringLiteral("splash"))->finish();
    settle(600);

    auto *shell = stateOf<HomeShellState>(root, QStringLiteral("homeShell"));
    const char *pages[] = {"versuri", "youtube", "tiktok", "universal", "biblioteca"};
    for (int i = 0; i < 5; ++i) {
        shell->select(i);
        shot(QStringLiteral("02-wide-%1-%2").arg(i).arg(QLatin1String(pages[i])));
    }
    window.resize(720, 900);
    shell->select(1);
    shot(QStringLiteral("03-narrow-youtube"));
    // The YouTube page's modes, tall enough to show their cards.
    window.resize(1280, 1000);
    QTemporaryDir scratch;
    shootYoutubeScenes(root, QDir(scratch.path()), shot);
    window.resize(720, 1000);
    shot(QStringLiteral("13-youtube-list-narrow"));
    window.resize(1280, 720);

    push(root, "settingsButton");
    shot(QStringLiteral("04-settings"));
    QMetaObject::invokeMethod(root, "back");
    settle(300);

    push(root, "transfersButton");
    shot(QStringLiteral("05-transfers-empty"));
    QMetaObject::invokeMethod(root, "back");
    settle(300);
    // Load the stored transfers, then show some of them as running.
    auto loading = DownloadService::I().load();
    settle(300);
    DownloadServiceTestAccess::arrange(DownloadService::I(), QStringLiteral("4"), TransferState::downloading, 0.42);
    DownloadServiceTestAccess::arrange(DownloadService::I(), QStringLiteral("3"), TransferState::downloading, -1);
    push(root, "transfersButton");
    shot(QStringLiteral("06-transfers"));
    window.resize(720, 900);
    shot(QStringLiteral("07-transfers-narrow"));

    // Every shared control on one page.
    delete root;
    window.resize(1280, 720);
    QQmlComponent gallery(&engine);
    gallery.setData(R"(import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls
AmbientBackground {
    anchors.fill: parent
    ColumnLayout {
        x: 40; y: 30; width: 560; spacing: 16
        FeatureHeader { glyph: "equalizer"; title: "YouTube → Audio"; subtitle: "M4A direct sau MP3 — link ori ID" }
        SectionLabel { label: "Controale" }
        RowLayout { spacing: 12
            AppTextField { Layout.fillWidth: true; glyph: "globe"; placeholderText: "Link YouTube sau ID" }
            PasteButton { handler: () => {} } }
        GradientButton { Layout.fillWidth: true; label: "Obține MP3"; glyph: "downloading"; handler: () => {} }
        RowLayout { spacing: 12
            GradientButton { Layout.fillWidth: true; label: "Ocupat"; busy: true; handler: () => {} }
            GradientButton { Layout.fillWidth: true; label: "Fără acțiune"; glyph: "close" } }
        ErrorBanner { Layout.fillWidth: true; message: "Nu pot citi biblioteca. Verifică accesul la folder." }
        AppSlider { Layout.fillWidth: true; value: 0.35 }
        LoadingBar { Layout.preferredWidth: 130 }
    }
    ColumnLayout {
        x: 660; y: 30; width: 560; spacing: 16
        GlassCard { Layout.fillWidth: true
            RowLayout { spacing: 14
                PreviewButton {}
                PreviewButton { playing: true }
                PreviewButton { busy: true }
                GradientBadge { glyph: "film" }
                GradientBadge { glyph: "folder"; gradient: AppTheme.folderGradient } }
            Flow { Layout.fillWidth: true; spacing: 8
                ChoiceChip { label: "64" } ChoiceChip { label: "128" } ChoiceChip { label: "320"; selected: true } }
            SegmentedSelector { Layout.preferredWidth: 240; options: [{label: "M4A", value: "m4a"}, {label: "MP3", value: "mp3"}]; value: "mp3" }
        }
        EmptyState { Layout.fillWidth: true; glyph: "library"; text: "Nu ai încă fișiere în folderul Sonivra." }
    }
})", QUrl(QStringLiteral("qrc:/gallery.qml")));
    auto *page = qobject_cast<QQuickItem *>(gallery.create());
    if (!page) {
        qWarning("%s", qPrintable(gallery.errorString()));
        return 1;
    }
    page->setParentItem(window.contentItem());
    shot(QStringLiteral("08-controls"));
    return 0;
}
