/*
 * Runs the local yt-dlp as a child process and turns its exit, output and time-outs into a result
 * or an exception; it also picks which copy to use, asks its version and has it update itself.
 * Each start of the program goes through run(), a coroutine that sleeps on one Wakeup while
 * process signals, timers and the cancel signal set flags and poke it. path() names the program
 * unless the caller's Bounds name another. The only state kept between calls is the cookie
 * browser, which siteArguments() hands to callers that read a site.
 */
#include "services/ytdlp/yt_dlp_program.h"

#include "core/api_exception.h"
#include "core/one_shot.h"
#include "core/platform/executable.h"
#include "core/platform/process_tree.h"
#include "services/ytdlp/yt_dlp_failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

Q_LOGGING_CATEGORY(lcYtDlpProgram, "sonivra.ytdlp")

namespace YtDlpProgram {

namespace {

// Lines of one output: progress is redrawn with carriage returns, so each redraw is a line.
class LineSplitter {
public:
    // A chunk may stop in the middle of a line or of a UTF-8 character, so only pieces closed by a
    // line end are decoded and the rest waits for the next chunk. "ab\rcd" reports "ab" and keeps
    // "cd"; "\r\n" makes an empty second line, which is dropped.
    void feed(const QByteArray &chunk, const std::function<void(const QString &)> &onLine)
    {
        m_partial += chunk;
        qsizetype start = 0;
        for (qsizetype i = 0; i < m_partial.size(); ++i) {
            if (m_partial[i] != '\n' && m_partial[i] != '\r')
                continue;
            const QString line = QString::fromUtf8(m_partial.constData() + start, i - start).trimmed();
            start = i + 1;
            if (!line.isEmpty())
                onLine(line);
        }
        m_partial.remove(0, start);
    }
    // Flushes a last line that had no line end. With nothing pending the added newline gives an
    // empty line, so onLine is not called.
    void end(const std::function<void(const QString &)> &onLine) { feed(QByteArrayLiteral("\n"), onLine); }

private:
    QByteArray m_partial;
};

// yt-dlp's reason for a failure is at the end of what it wrote.
constexpr qsizetype keptErrorBytes = 16 * 1024;

} // namespace

QString installedPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("yt-dlp/") + Executable::named(QStringLiteral("yt-dlp")));
}

namespace {
// Read anew by each siteArguments() call, so a change reaches the next run and not one already
// started.
QString cookieBrowser;
} // namespace

void useCookiesFrom(const QString &browser) { cookieBrowser = browser; }

QStringList siteArguments()
{
    if (cookieBrowser.isEmpty())
        return {};
    return {QStringLiteral("--cookies-from-browser"), cookieBrowser};
}

QString path()
{
    // The override is returned unchecked: a wrong value makes the start fail instead of falling
    // through to another copy.
    const QString given = qEnvironmentVariable("SONIVRA_YT_DLP");
    if (!given.isEmpty())
        return given;
    for (const QString &candidate : {installedPath(), QDir(QCoreApplication::applicationDirPath()).filePath(Executable::named(QStringLiteral("yt-dlp")))}) {
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("yt-dlp"));
    // The bare name lets run() fail with "could not be started", a prefix the pipeline turns into
    // its own message.
    return onPath.isEmpty() ? QStringLiteral("yt-dlp") : onPath;
}

// Parameters are taken by value because the coroutine frame must own them across its suspensions.
// The steps are: connect, start, wait for the end or a bound, clean up, and only then report a
// failure or the output.
QCoro::Task<QByteArray> run(QStringList arguments, CancelSignal::Ptr cancel, std::chrono::milliseconds limit,
                            std::function<void(const QString &line)> onLine, Bounds bounds)
{
    // A signal cancelled beforehand throws here, before a process exists.
    if (cancel)
        cancel->checkpoint();
    const QString program = bounds.program.isEmpty() ? path() : bounds.program;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    process.setProcessEnvironment(environment);
    // A child that asks for input reads end of file instead of waiting for an answer nobody can
    // give.
    process.setStandardInputFile(QProcess::nullDevice());
    Wakeup wake;
    bool ended = false;
    bool timedOut = false;
    QObject::connect(&process, &QProcess::finished, &wake, [&] {
        ended = true;
        wake.poke();
    });
    // QProcess emits no finished() after FailedToStart, so without this the loop would sleep until
    // a time limit. Other errors, such as a crash, are followed by finished().
    QObject::connect(&process, &QProcess::errorOccurred, &wake, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            ended = true;
            wake.poke();
        }
    });
    // A limit that, once reached, raises its flag and wakes the wait.
    const auto alarm = [&wake](QTimer &timer, bool &reached) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &wake, [&wake, &reached] {
            reached = true;
            wake.poke();
        });
    };
    QTimer timer, quiet;
    bool silent = false;
    alarm(timer, timedOut);
    alarm(quiet, silent);
    QByteArray out, err;
    qint64 written = 0;
    bool tooMuch = false;
    LineSplitter outLines, errLines;
    // Both outputs count towards one size limit, and anything heard on either restarts the silence
    // timer.
    const auto heard = [&](qint64 bytes) {
        written += bytes;
        if (written > bounds.maxOutputBytes && !tooMuch) {
            tooMuch = true;
            wake.poke();
        }
        if (bounds.silence)
            quiet.start(*bounds.silence);
    };
    // Trimming waits until 32 KiB are exceeded and then keeps the last 16 KiB, so the buffer is
    // not shifted for each chunk: 33 KiB become 16, while 20 KiB stay whole.
    const auto keepError = [&err](const QByteArray &chunk) {
        err += chunk;
        if (err.size() > 2 * keptErrorBytes)
            err.remove(0, err.size() - keptErrorBytes);
    };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &wake, [&] {
        const QByteArray chunk = process.readAllStandardOutput();
        heard(chunk.size());
        // Past the limit the output is still read but dropped, so memory stops growing until the
        // loop ends the process.
        if (tooMuch)
            return;
        if (onLine)
            outLines.feed(chunk, onLine);
        else
            out += chunk;
    });
    QObject::connect(&process, &QProcess::readyReadStandardError, &wake, [&] {
        const QByteArray chunk = process.readAllStandardError();
        heard(chunk.size());
        keepError(chunk);
        if (onLine && !tooMuch)
            errLines.feed(chunk, onLine);
    });
    // The callback only wakes the loop, whose checkpoint does the throwing. It refers to a local,
    // so it must be unsubscribed before this frame goes.
    const int cancelId = cancel ? cancel->subscribe([&wake] { wake.poke(); }) : 0;
    timer.start(limit);
    if (bounds.silence)
        quiet.start(*bounds.silence);
    // One with what it starts: a one-file release runs the real program as a child of its own,
    // and ending the tree ends both. It also ends with us, killed or not: a yt-dlp left behind
    // would go on writing files the next attempt also writes.
    ProcessTree tree(process);
    process.start(program, arguments);
    tree.started();
    std::exception_ptr failure;
    try {
        // Flags are tested before each sleep, since one may already be set by then. Cancel comes
        // first: when a limit is reached as well, the caller gets the cancel's reason. Once
        // `ended` is set the other flags no longer matter, so a run that finishes just as its time
        // expires counts as finished.
        while (!ended) {
            if (cancel)
                cancel->checkpoint();
            if (timedOut)
                throw ApiException(QStringLiteral("yt-dlp timed out"));
            if (silent)
                throw ApiException(QStringLiteral("yt-dlp went silent"));
            if (tooMuch)
                throw ApiException(QStringLiteral("yt-dlp wrote too much"));
            co_await wake.wait();
        }
    } catch (...) {
        // Held back until the signal is unsubscribed and the process ended; those steps are the
        // same with and without a failure.
        failure = std::current_exception();
    }
    if (cancel)
        cancel->unsubscribe(cancelId);
    // Still running only when the loop was left by an exception. The wait blocks this thread, for
    // five seconds at most.
    if (process.state() != QProcess::NotRunning) {
        tree.end();
        process.waitForFinished(5000); // a killed process goes at once; never leave it behind
    }
    if (failure)
        std::rethrow_exception(failure);
    if (process.error() == QProcess::FailedToStart)
        throw ApiException(QStringLiteral("yt-dlp could not be started: ") + program);
    // Bytes may remain in the buffers after the exit. They go in before end(), so a line split
    // between the last chunk and these stays one line.
    const QByteArray restOut = process.readAllStandardOutput();
    const QByteArray restErr = process.readAllStandardError();
    keepError(restErr);
    if (onLine) {
        outLines.feed(restOut, onLine);
        outLines.end(onLine);
        errLines.feed(restErr, onLine);
        errLines.end(onLine);
    } else {
        out += restOut;
    }
    // A crash counts as a failure even if the exit code is 0. YtDlpFailure makes the exception
    // from the tail of the error output.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString detail = QString::fromUtf8(err.right(keptErrorBytes)).trimmed();
        qCDebug(lcYtDlpProgram).noquote() << "yt-dlp failed:" << detail;
        throw YtDlpFailure::from(detail);
    }
    co_return out;
}

namespace {

// Where the program that runs really lives: links followed, a bare name found on PATH.
QString resolved(const QString &program)
{
    // An empty result means that no such program exists, which inspect() reads as "not found".
    QString path = program;
    if (!path.contains(u'/'))
        path = QStandardPaths::findExecutable(path);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? path : real;
}

// yt-dlp's own reason, told in the user's words where we know it; its line stays in the output.
QString explained(const QString &reason)
{
    // The tests run in order and the first match wins. Pip is matched as a whole word, so "pipe"
    // does not count. An unknown reason comes back unchanged and an empty one stays empty, which
    // update() relies on.
    const QString lower = reason.toLower();
    static const QRegularExpression pip(QStringLiteral("\\bpip\\b"));
    if (lower.contains(QStringLiteral("package manager")) || lower.contains(pip))
        return QCoreApplication::translate("YtDlpProgram", "este instalat prin managerul de pachete sau pip; actualizează-l prin acela.");
    if (lower.contains(QStringLiteral("unable to write")) || lower.contains(QStringLiteral("permission denied")))
        return QCoreApplication::translate("YtDlpProgram", "nu am voie să înlocuiesc programul în folderul lui.");
    if (lower.contains(QStringLiteral("unable to obtain")) || lower.contains(QStringLiteral("unable to download"))
        || lower.contains(QStringLiteral("urlopen")) || lower.contains(QStringLiteral("network")))
        return QCoreApplication::translate("YtDlpProgram", "nu pot ajunge la serverul de versiuni. Verifică conexiunea la internet.");
    return reason;
}

} // namespace

bool isStandaloneRelease(const QString &path)
{
    const QFileInfo info(path);
    // The folder must be writable too, because replacing a program in place also changes entries
    // of its folder.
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
    // The zip end record takes 22 bytes plus a comment of up to 65535, together 65557, so the last
    // 66 KiB (67584 bytes) hold it. A smaller file is read whole.
    const qint64 tail = std::min<qint64>(file.size(), 66 * 1024);
    file.seek(file.size() - tail);
    return file.read(tail).contains(QByteArrayLiteral("PK\x05\x06"));
}

QCoro::Task<QString> versionOf(QString program, CancelSignal::Ptr cancel)
{
    QStringList version{QStringLiteral("--version")}; // named: g++ 12 and temporaries inside co_await
    std::function<void(const QString &)> noLines;
    // Bounds carry the program, so this one is asked even when path() would choose another.
    Bounds itself;
    itself.program = program;
    const QByteArray out = co_await run(version, cancel, std::chrono::minutes(1), noLines, itself);
    // Only the first line counts, cut to 80 characters in case the program prints something else.
    co_return QString::fromUtf8(out).section(u'\n', 0, 0).trimmed().left(80);
}

// Only a cancel gets out as an exception; other failures of the run leave the version empty.
QCoro::Task<Info> inspect(CancelSignal::Ptr cancel, std::chrono::milliseconds limit)
{
    Info info;
    info.path = resolved(path());
    if (info.path.isEmpty()) {
        info.canInstall = true;
        co_return info;
    }
    try {
        QStringList arguments{QStringLiteral("--version")}; // (g++ 12: no braced list inside co_await)
        const QByteArray out = co_await run(arguments, cancel, limit);
        info.version = QString::fromUtf8(out).section(u'\n', 0, 0).trimmed().left(80);
    } catch (const std::exception &) {
        if (cancel && cancel->isCancelled())
            throw;
        // Not a program that answers: shown as not found.
    }
    // A program that gave no version is not offered an update but an install. Both sides of `ours`
    // have their links followed; with no installed copy the right side is empty and cannot match.
    info.canUpdate = !info.version.isEmpty() && isStandaloneRelease(info.path);
    info.canInstall = !info.canUpdate;
    info.ours = !info.version.isEmpty() && info.path == resolved(installedPath());
    co_return info;
}

QCoro::Task<> update(std::function<void(const QString &line)> onLine, CancelSignal::Ptr cancel, std::chrono::milliseconds limit)
{
    QString lastError;
    // A later "ERROR:" line replaces an earlier one; "ERROR: no access" is kept as "no access".
    const auto heard = [onLine, &lastError](const QString &line) {
        if (line.startsWith(QStringLiteral("ERROR:")))
            lastError = line.mid(6).trimmed();
        if (onLine)
            onLine(line);
    };
    try {
        QStringList arguments{QStringLiteral("-U")};
        std::function<void(const QString &)> onOutput = heard;
        co_await run(arguments, cancel, limit, onOutput);
    } catch (const ApiException &e) {
        if (cancel && cancel->isCancelled())
            throw;
        // The program's own error line is preferred, then the time-out message, then the
        // exception's text.
        QString reason = explained(lastError);
        if (reason.isEmpty())
            reason = e.error.startsWith(QStringLiteral("yt-dlp timed out")) ? QCoreApplication::translate("YtDlpProgram", "nu a răspuns la timp.")
                                                                             : e.error;
        throw ApiException(QCoreApplication::translate("YtDlpProgram", "Actualizarea yt-dlp a eșuat: ") + reason);
    }
}

} // namespace YtDlpProgram
