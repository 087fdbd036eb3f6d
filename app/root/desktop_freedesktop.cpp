// Linux: MPRIS for what plays, org.freedesktop.Notifications for transfers, both on the session bus.
#include "root/desktop.h"

#include "services/desktop/desktop_notifications.h"
#include "services/desktop/mpris_player.h"
#include "services/desktop/transfer_notices.h"
#include "services/downloads/download_folder.h"

#include <QProcess>

void Desktop::start(AppPlayer &player, DownloadService &downloads, AppSettings &settings, LocalMediaProcessor *media, CoverArt *covers)
{
    MprisPlayer::publishForApplication(player, media, covers);
    static TransferNotices *started = nullptr; // lives as long as the process
    if (started)
        return;
    const std::optional<QDBusConnection> bus = DesktopNotifications::sessionBus();
    if (!bus)
        return;
    auto *desktop = new DesktopNotifications(*bus);
    started = new TransferNotices(downloads, settings, *desktop, desktop);
    started->openFolder = [] {
        try {
            // No shell: the path is one argument, whatever it contains.
            QProcess::startDetached(QStringLiteral("xdg-open"), {DownloadFolder::folderPath()});
        } catch (const std::exception &) {
            // The folder cannot be made now: a click on a notification has nowhere to say so.
        }
    };
}
