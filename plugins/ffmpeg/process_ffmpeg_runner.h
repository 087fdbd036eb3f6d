#pragma once

#include "core/platform/ffmpeg_runner.h"
#include "core/platform/process_tree.h"

#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QSet>

#include <map>
#include <memory>

// FFmpeg as a child process, found beside the program first, then on PATH; the probe reads the
// file in this process with FFmpeg's own libraries.
class ProcessFFmpegRunner final : public FFmpegRunner {
public:
    ProcessFFmpegRunner();
    ~ProcessFFmpegRunner() override;

    int start(const QStringList &arguments, Completion completion, Statistics statistics) override;
    void cancel(int id) override;
    QCoro::Task<QMap<QString, QString>> probeFormat(QStringList arguments) override;

    // The program's path, or the bare name when it is nowhere to be found (starting it then fails).
    static QString locate(const QString &program);

private:
    QHash<int, QPointer<QProcess>> m_runs;
    std::map<int, std::unique_ptr<ProcessTree>> m_trees; // each run's, while it runs
    QSet<int> m_cancelled; // ended by us: not a failure to report
    int m_nextId = 1;
};

struct SonivraPluginRegistrar;
// The registrar may be null: the runner needs nothing from the engine.
extern "C" void sonivra_register_ffmpeg_runner(SonivraPluginRegistrar *registrar);
