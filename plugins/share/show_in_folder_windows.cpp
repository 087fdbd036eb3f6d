#include "share/show_in_folder.h"

#include <QDir>
#include <QProcess>

bool showInFileManager(const QString &path)
{
    // Explorer's own way to open a folder with one file selected; the path is one argument.
    return QProcess::startDetached(QStringLiteral("explorer"), {QStringLiteral("/select,") + QDir::toNativeSeparators(path)});
}
