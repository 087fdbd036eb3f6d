#include "ffmpeg/process_ffmpeg_runner.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include "core/api_exception.h"
#include "core/platform/executable.h"

#include <QLibrary>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#endif

Q_LOGGING_CATEGORY(lcFFmpeg, "sonivra.ffmpeg")

QString ProcessFFmpegRunner::locate(const QString &program)
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(Executable::named(program));
    if (QFileInfo(beside).isExecutable())
        return beside;
    const QString onPath = QStandardPaths::findExecutable(program);
    if (onPath.isEmpty())
        qCWarning(lcFFmpeg) << program << "was not found beside the program or on PATH";
    return onPath.isEmpty() ? program : onPath;
}

ProcessFFmpegRunner::ProcessFFmpegRunner() = default;

ProcessFFmpegRunner::~ProcessFFmpegRunner()
{
    for (auto &[id, tree] : m_trees)
        tree->end();
}

int ProcessFFmpegRunner::start(const QStringList &arguments, Completion completion, Statistics statistics)
{
    const int id = m_nextId++;
    auto *process = new QProcess;
    m_runs.insert(id, process);
    // Statistics come as key=value lines on stdout; the last line of each block is "progress=…".
    // Only errors on stderr, no banner: what FFmpeg says is kept for a failure, one line of it.
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-progress"), QStringLiteral("pipe:1")};
    args += arguments;
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    auto said = std::make_shared<QByteArray>();

    auto finish = [this, id, process, completion, said](int code) {
        if (!m_runs.contains(id))
            return; // already reported
        m_runs.remove(id);
        m_trees.erase(id);
        const bool cancelled = m_cancelled.remove(id);
        // Not a warning: a file without a cover "fails" a cover read, and the caller says what a
        // failure means to the user.
        if (code != 0 && !cancelled)
            qCInfo(lcFFmpeg).noquote() << QStringLiteral("ffmpeg ended with %1: %2").arg(code).arg(QString::fromUtf8(said->simplified().right(300)));
        process->deleteLater();
        completion(Run{id, code});
    };
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [process, statistics] {
        while (process->canReadLine()) {
            const QByteArray line = process->readLine().trimmed();
            // Despite its name, out_time_ms is in microseconds.
            if (statistics && line.startsWith("out_time_ms=")) {
                bool ok = false;
                const qint64 micros = line.mid(12).toLongLong(&ok);
                if (ok && micros >= 0)
                    statistics(micros / 1000);
            }
        }
    });
    QObject::connect(process, &QProcess::readyReadStandardError, process, [process, said] {
        *said += process->readAllStandardError();
        if (said->size() > 8192)
            said->remove(0, said->size() - 4096);
    });
    QObject::connect(process, &QProcess::finished, process, [finish](int code, QProcess::ExitStatus status) {
        finish(status == QProcess::NormalExit ? code : -1);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(-1);
    });
    // It ends with us: an FFmpeg left converting would hold the file the next run writes.
    ProcessTree &tree = *m_trees.emplace(id, std::make_unique<ProcessTree>(*process)).first->second;
    process->start(locate(QStringLiteral("ffmpeg")), args);
    if (m_runs.contains(id)) // a program that could not start is reported already
        tree.started();
    return id;
}

void ProcessFFmpegRunner::cancel(int id)
{
    const QPointer<QProcess> process = m_runs.value(id);
    if (process && process->state() != QProcess::NotRunning) {
        m_cancelled.insert(id);
        m_trees.at(id)->end();
    }
}

namespace {

using ProbeField = void (*)(void *context, const char *key, const char *value);
using Probe = int (*)(const char *input, const char *whitelist, ProbeField field, void *context);

// The reader library beside this plugin, loaded at the first probe and kept.
Probe probeFunction()
{
    static const Probe probe = [] {
        QString folder = QCoreApplication::applicationDirPath();
#ifdef Q_OS_UNIX
        Dl_info self{};
        if (dladdr(reinterpret_cast<void *>(&sonivra_register_ffmpeg_runner), &self) && self.dli_fname)
            folder = QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath();
#endif
        QLibrary library(QDir(folder).filePath(QStringLiteral("ffmpeg_probe")));
        // FFmpeg stays loaded to the end: unloading its libraries at exit frees what they still use.
        library.setLoadHints(QLibrary::PreventUnloadHint);
        const auto found = reinterpret_cast<Probe>(library.resolve("sonivra_ffmpeg_probe"));
        if (!found)
            qCWarning(lcFFmpeg) << "cannot load the FFmpeg reader:" << library.errorString();
        return found;
    }();
    return probe;
}

// What FFprobe would print as the format section, read in this process: starting the ffprobe
// program costs more than a tenth of a second, longer than the probe itself. Nothing when the
// reader library cannot be loaded.
std::optional<QMap<QString, QString>> probeInProcess(const QStringList &arguments)
{
    QString input, whitelist;
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("-i"))
            input = arguments[i + 1];
        else if (arguments[i] == QLatin1String("-protocol_whitelist"))
            whitelist = arguments[i + 1];
    }
    if (input.isEmpty())
        return QMap<QString, QString>();
    const Probe probe = probeFunction();
    if (!probe)
        return std::nullopt;
    QMap<QString, QString> format;
    const ProbeField field = [](void *context, const char *key, const char *value) {
        static_cast<QMap<QString, QString> *>(context)->insert(QString::fromUtf8(key), QString::fromUtf8(value));
    };
    if (probe(input.toUtf8().constData(), whitelist.toUtf8().constData(), field, &format) < 0)
        return QMap<QString, QString>();
    return format;
}

} // namespace

QCoro::Task<QMap<QString, QString>> ProcessFFmpegRunner::probeFormat(QStringList arguments)
{
    // Off the UI thread: a damaged file can keep the reader busy for a while.
    // Named: g++ 12 destroys a temporary inside co_await twice.
    QFuture<std::optional<QMap<QString, QString>>> job = QtConcurrent::run(probeInProcess, arguments);
    const std::optional<QMap<QString, QString>> format = co_await job;
    if (!format)
        throw FileError(QStringLiteral("The FFmpeg reader library cannot be loaded"));
    co_return QMap<QString, QString>(*format);
}

extern "C" void sonivra_register_ffmpeg_runner(SonivraPluginRegistrar *)
{
    static ProcessFFmpegRunner runner;
    FFmpegRunner::install(&runner);
}
