/*
 * Finds the yt-dlp program in use, asks it for its version, judges from the file itself whether it
 * can replace itself, and runs its own updater. inspect() resolves the path first and reports an
 * update as possible only when the program answered and also passes isStandaloneRelease().
 * update() does not repeat that check, so it rests with the caller. It hands output lines on as
 * they come and builds its exception text from the last error line among them.
 */
#include "services/youtube/yt_dlp_program.h"

#include "core/api_exception.h"
#include "services/youtube/yt_dlp_client.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace YtDlpProgram {

namespace {

// Where the program that runs really lives: links followed, a bare name found on PATH.
QString resolved(const QString &program)
{
    QString path = program;
    if (!path.contains(u'/'))
        path = QStandardPaths::findExecutable(path);
    // exists() follows links, so a dangling link counts as not found, like a bare name that PATH
    // does not have.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? path : real;
}

// yt-dlp's own reason, told in the user's words where we know it; its line stays in the output.
QString explained(const QString &reason)
{
    const QString lower = reason.toLower();
    // Whole word only, so that "broken pipe" is not taken for a pip installation.
    static const QRegularExpression pip(QStringLiteral("\\bpip\\b"));
    if (lower.contains(QStringLiteral("package manager")) || lower.contains(pip))
        return QStringLiteral("este instalat prin managerul de pachete sau pip; actualizează-l prin acela.");
    if (lower.contains(QStringLiteral("unable to write")) || lower.contains(QStringLiteral("permission denied")))
        return QStringLiteral("nu am voie să înlocuiesc programul în folderul lui.");
    if (lower.contains(QStringLiteral("unable to obtain")) || lower.contains(QStringLiteral("unable to download"))
        || lower.contains(QStringLiteral("urlopen")) || lower.contains(QStringLiteral("network")))
        return QStringLiteral("nu pot ajunge la serverul de versiuni. Verifică conexiunea la internet.");
    return reason;
}

} // namespace

bool isStandaloneRelease(const QString &path)
{
    const QFileInfo info(path);
    // Putting a new file in the old one's place needs write permission on the folder as well as on
    // the file.
    if (!info.isFile() || !info.isWritable() || !QFileInfo(info.absolutePath()).isWritable())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.read(4) == QByteArrayLiteral("\x7f" "ELF"))
        return true;
    // A zip application: a "#!" line with a zip archive after it, whose directory ends the file.
    file.seek(0);
    if (file.read(2) != "#!")
        return false;
    // The zip end record is 22 bytes plus a comment of at most 65535, 65557 in all, so the last
    // 67584 bytes always reach it; a shorter file is read whole.
    const qint64 tail = std::min<qint64>(file.size(), 66 * 1024);
    file.seek(file.size() - tail);
    return file.read(tail).contains(QByteArrayLiteral("PK\x05\x06"));
}

QCoro::Task<Info> inspect(std::chrono::milliseconds limit)
{
    Info info;
    info.path = resolved(YtDlpClient::program());
    if (info.path.isEmpty())
        co_return info;
    try {
        QStringList arguments{QStringLiteral("--version")}; // (g++ 12: no braced list inside co_await)
        const QByteArray out = co_await YtDlpClient::run(arguments, nullptr, limit);
        info.version = QString::fromUtf8(out).section(u'\n', 0, 0).trimmed().left(80);
    } catch (const std::exception &) {
        // Not a program that answers: shown as not found.
    }
    info.canUpdate = !info.version.isEmpty() && isStandaloneRelease(info.path);
    co_return info;
}

QCoro::Task<> update(std::function<void(const QString &line)> onLine, CancelSignal::Ptr cancel, std::chrono::milliseconds limit)
{
    QString lastError;
    // Holds lastError by reference, which is sound because this coroutine's frame outlives the
    // awaited run. A later "ERROR:" line replaces an earlier one.
    const auto heard = [onLine, &lastError](const QString &line) {
        if (line.startsWith(QStringLiteral("ERROR:")))
            lastError = line.mid(6).trimmed();
        if (onLine)
            onLine(line);
    };
    try {
        QStringList arguments{QStringLiteral("-U")};
        std::function<void(const QString &)> onOutput = heard;
        co_await YtDlpClient::run(arguments, cancel, limit, onOutput);
    } catch (const ApiException &e) {
        if (cancel && cancel->isCancelled())
            throw;
        // Without an "ERROR:" line this stays empty, and the run's own error, or the timeout text,
        // takes its place.
        QString reason = explained(lastError);
        if (reason.isEmpty())
            reason = e.error.startsWith(QStringLiteral("yt-dlp timed out")) ? QStringLiteral("nu a răspuns la timp.")
                                                                             : e.error;
        throw ApiException(QStringLiteral("Actualizarea yt-dlp a eșuat: ") + reason);
    }
}

} // namespace YtDlpProgram
