/*
 * Asks the desktop's file manager over D-Bus to show a file, and otherwise opens the folder that
 * holds it.
 */
#include "share/show_in_folder.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

bool showInFileManager(const QString &path)
{
    // File managers that speak the freedesktop interface open the folder with the file selected.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Blocks the caller for at most 3 s. An error reply or a timeout falls through to the plain
    // folder: /home/a/x.mp3 opens /home/a, with nothing selected.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}
