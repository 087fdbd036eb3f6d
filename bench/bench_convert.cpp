// One MP3 320 conversion through the local media processor. Prints wall seconds, then the FFmpeg
// arguments it used (one per line) so that the same run can be timed bare.

#include "ffmpeg/process_ffmpeg_runner.h"
#include "services/media/local_media_processor.h"
#include "support/async_test.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <iostream>

namespace {
class Recording : public FFmpegRunner {
public:
    ProcessFFmpegRunner real;
    QStringList arguments;
    int start(const QStringList &a, Completion c, Statistics s) override
    {
        arguments = a;
        return real.start(a, std::move(c), std::move(s));
    }
    void cancel(int id) override { real.cancel(id); }
    QCoro::Task<QMap<QString, QString>> probeFormat(QStringList a) override { return real.probeFormat(std::move(a)); }
};
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::cerr << "usage: bench_convert INPUT OUTPUT\n";
        return 2;
    }
    Recording runner;
    LocalMediaProcessor processor(&runner);
    QElapsedTimer clock;
    clock.start();
    const auto outcome = runSync(processor.convert(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), {.bitrate = 320}));
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (!outcome.ok()) {
        std::cerr << "failed: " << outcome.errorText().toStdString() << "\n";
        return 1;
    }
    std::cout << seconds << '\n';
    for (const QString &a : runner.arguments)
        std::cout << a.toStdString() << '\n';
    return 0;
}
