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

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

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

namespace {

// What FFprobe would print as the format section, read in this process: starting the ffprobe
// program costs more than a tenth of a second, longer than the probe itself.
QMap<QString, QString> probeInProcess(const QStringList &arguments)
{
    QString input, whitelist;
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("-i"))
            input = arguments[i + 1];
        else if (arguments[i] == QLatin1String("-protocol_whitelist"))
            whitelist = arguments[i + 1];
    }
    if (input.isEmpty())
        return {};
    AVDictionary *options = nullptr;
    if (!whitelist.isEmpty())
        av_dict_set(&options, "protocol_whitelist", whitelist.toUtf8().constData(), 0);
    AVFormatContext *context = nullptr;
    const int opened = avformat_open_input(&context, input.toUtf8().constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return {};
    QMap<QString, QString> format;
    if (avformat_find_stream_info(context, nullptr) >= 0) {
        format.insert(QStringLiteral("filename"), input);
        format.insert(QStringLiteral("nb_streams"), QString::number(context->nb_streams));
        format.insert(QStringLiteral("format_name"), QString::fromUtf8(context->iformat->name));
        if (context->duration != AV_NOPTS_VALUE)
            format.insert(QStringLiteral("duration"), QString::asprintf("%f", double(context->duration) / AV_TIME_BASE));
        if (context->start_time != AV_NOPTS_VALUE)
            format.insert(QStringLiteral("start_time"), QString::asprintf("%f", double(context->start_time) / AV_TIME_BASE));
        if (context->bit_rate > 0)
            format.insert(QStringLiteral("bit_rate"), QString::number(context->bit_rate));
    }
    avformat_close_input(&context);
    return format;
}

} // namespace

QCoro::Task<QMap<QString, QString>> ProcessFFmpegRunner::probeFormat(QStringList arguments)
{
    // Off the UI thread: a damaged file can keep the reader busy for a while.
    // Named: g++ 12 destroys a temporary inside co_await twice.
    QFuture<QMap<QString, QString>> job = QtConcurrent::run(probeInProcess, arguments);
    co_return co_await job;
}

extern "C" void sonivra_register_ffmpeg_runner(SonivraPluginRegistrar *)
{
    av_log_set_level(AV_LOG_QUIET);
    static ProcessFFmpegRunner runner;
    FFmpegRunner::install(&runner);
}
