#include "ffmpeg/process_ffmpeg_runner.h"

#include <QCoreApplication>
#include <QCoro/QCoroProcess>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcFFmpeg, "sonivra.ffmpeg")

QString ProcessFFmpegRunner::locate(const QString &program)
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(program);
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
    for (const auto &process : std::as_const(m_runs))
        if (process)
            process->kill();
}

int ProcessFFmpegRunner::start(const QStringList &arguments, Completion completion, Statistics statistics)
{
    const int id = m_nextId++;
    auto *process = new QProcess;
    m_runs.insert(id, process);
    // Statistics come as key=value lines on stdout; the last line of each block is "progress=…".
    QStringList args = arguments;
    args.prepend(QStringLiteral("pipe:1"));
    args.prepend(QStringLiteral("-progress"));
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->setStandardInputFile(QProcess::nullDevice());

    auto finish = [this, id, process, completion](int code) {
        if (!m_runs.contains(id))
            return; // already reported
        m_runs.remove(id);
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
    QObject::connect(process, &QProcess::readyReadStandardError, process, [process] {
        const QByteArray text = process->readAllStandardError().trimmed();
        if (!text.isEmpty())
            qCDebug(lcFFmpeg).noquote() << QString::fromUtf8(text);
    });
    QObject::connect(process, &QProcess::finished, process, [finish](int code, QProcess::ExitStatus status) {
        finish(status == QProcess::NormalExit ? code : -1);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(-1);
    });
    process->start(locate(QStringLiteral("ffmpeg")), args);
    return id;
}

void ProcessFFmpegRunner::cancel(int id)
{
    const QPointer<QProcess> process = m_runs.value(id);
    if (process && process->state() != QProcess::NotRunning)
        process->kill();
}

QCoro::Task<QMap<QString, QString>> ProcessFFmpegRunner::probeFormat(QStringList arguments)
{
    const QString program = locate(QStringLiteral("ffprobe"));
    if (!QFileInfo(program).isAbsolute())
        co_return {}; // not installed: waiting for a start that cannot happen would take 30 s
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    auto coro = qCoro(process);
    const bool started = co_await coro.start(program, arguments);
    if (!started)
        co_return {};
    // A probe reads only headers; a minute means a hung reader, not a slow one.
    if (!co_await coro.waitForFinished(std::chrono::minutes(1))) {
        process.kill();
        co_await coro.waitForFinished(std::chrono::seconds(5));
        co_return {};
    }
    const QJsonObject format =
        QJsonDocument::fromJson(process.readAllStandardOutput()).object().value(QStringLiteral("format")).toObject();
    QMap<QString, QString> properties;
    for (auto it = format.begin(); it != format.end(); ++it)
        if (it.value().isString())
            properties.insert(it.key(), it.value().toString());
    co_return properties;
}

extern "C" void sonivra_register_ffmpeg_runner()
{
    static ProcessFFmpegRunner runner;
    FFmpegRunner::install(&runner);
}
