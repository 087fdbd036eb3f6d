// Windows: the notification area's balloons (toasts on Windows 10 and later) for transfers, and
// the keyboard's media keys for the player.
#include "root/desktop.h"

#include "services/desktop/media_keys.h"
#include "services/desktop/transfer_notices.h"
#include "services/desktop/tray_notifications.h"
#include "services/downloads/download_folder.h"

#include <QDir>
#include <QProcess>

void Desktop::start(AppPlayer &player, DownloadService &downloads, AppSettings &settings, LocalMediaProcessor *, CoverArt *)
{
    static TransferNotices *started = nullptr; // lives as long as the process
    if (started)
        return;
    auto *tray = new TrayNotifications;
    started = new TransferNotices(downloads, settings, *tray, tray);
    new MediaKeys(player, tray);
    started->openFolder = [] {
        try {
            QProcess::startDetached(QStringLiteral("explorer"), {QDir::toNativeSeparators(DownloadFolder::folderPath())});
        } catch (const std::exception &) {
            // The folder cannot be made now: a click on a notification has nowhere to say so.
        }
    };
}
