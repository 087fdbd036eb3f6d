#include "core/files.h"

#include "core/api_exception.h"
#include "core/platform/disk_sync.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>
#include <filesystem>
#include <system_error>

void Files::writeDurably(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush() || !DiskSync::everything(file.handle())) {
        const QString reason = file.errorString();
        throw FileError(reason.isEmpty() ? QStringLiteral("Cannot write %1").arg(path) : reason);
    }
}

void Files::replace(const QString &from, const QString &to)
{
    // QFile::rename refuses to replace; this is the platform's own atomic rename.
    std::error_code error = DiskSync::replace(from, to);
    if (error == std::errc::cross_device_link) {
        const std::filesystem::path source(from.toStdU16String());
        // Another file system: copy next to the target first, so the target still changes in one step.
        const std::filesystem::path copy(QString(to + QStringLiteral(".copy")).toStdU16String());
        error.clear();
        std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing, error);
        if (!error)
            error = DiskSync::replace(QString::fromStdU16String(copy.u16string()), to);
        if (error) {
            std::error_code ignored;
            std::filesystem::remove(copy, ignored);
        } else {
            std::filesystem::remove(source, error);
        }
    }
    if (error)
        throw FileError(QString::fromLocal8Bit(error.message().c_str()));
}

QCoro::Task<> Files::replaceInBackground(QString from, QString to)
{
    // The job is named, not a temporary inside co_await: g++ 12 would destroy the lambda twice.
    QFuture<QString> job = QtConcurrent::run([from, to]() -> QString {
        try {
            // Its bytes reach the disk before its name does; the rename then has nothing left
            // to write while it holds the folder's lock.
            QFile file(from);
            if (file.open(QIODevice::ReadOnly))
                DiskSync::data(file.handle());
            file.close(); // Windows renames no file that is open
            replace(from, to);
            return {};
        } catch (const FileError &e) {
            return e.message().isEmpty() ? QStringLiteral("rename failed") : e.message();
        }
    });
    const QString failure = co_await job;
    if (!failure.isEmpty())
        throw FileError(failure);
}
