#pragma once

#include "core/platform/installable.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

// Runs the FFmpeg and FFprobe programs. The host's plugin installs the implementation; callbacks
// arrive on the thread that started the run.
class FFmpegRunner : public Installable<FFmpegRunner> {
public:
    struct Run {
        int id = 0;
        int returnCode = -1; // -1 when the program could not run at all
        bool succeeded() const { return returnCode == 0; }
    };

    using Completion = std::function<void(const Run &)>;
    // The output time FFmpeg has reached, in milliseconds.
    using Statistics = std::function<void(qint64 timeMs)>;

    virtual ~FFmpegRunner() = default;

    // Starts FFmpeg with these arguments (no shell) and returns the run's id. `completion` is
    // called exactly once, also when the program could not be started.
    virtual int start(const QStringList &arguments, Completion completion, Statistics statistics) = 0;
    // Stops a run; its completion still follows. Unknown or finished ids are ignored.
    virtual void cancel(int id) = 0;
    // FFprobe's format section as text properties; empty when it found no media information.
    virtual QCoro::Task<QMap<QString, QString>> probeFormat(QStringList arguments) = 0;
};

extern template class Installable<FFmpegRunner>;
