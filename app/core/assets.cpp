/*
 * Resolves asset paths against one process-wide folder, which setFolder() must set before fonts
 * are loaded or URLs are built.
 */
#include "core/assets.h"

#include <QDir>
#include <QFontDatabase>

namespace {
QString &storedFolder()
{
    static QString folder;
    return folder;
}
} // namespace

// Made absolute now, so a later change of working directory does not move the assets.
void Assets::setFolder(const QString &folder) { storedFolder() = QDir(folder).absolutePath(); }

QString Assets::folder() { return storedFolder(); }

bool Assets::loadFonts()
{
    const QDir fonts(QDir(folder()).filePath(QStringLiteral("fonts")));
    bool any = false;
    // One loadable font is enough for true; a failed file does not stop the rest.
    for (const QString &name : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name))
        any |= QFontDatabase::addApplicationFont(fonts.filePath(name)) >= 0;
    return any;
}

QUrl Assets::url(const QString &relativePath) const
{
    return QUrl::fromLocalFile(QDir(folder()).filePath(relativePath));
}

QUrl Assets::icon(const QString &name) const { return url(QStringLiteral("icons/%1.svg").arg(name)); }
