#include "core/platform/ffmpeg_runner.h"

namespace {
FFmpegRunner *&installed()
{
    static FFmpegRunner *runner = nullptr;
    return runner;
}
} // namespace

FFmpegRunner *FFmpegRunner::current()
{
    return installed();
}

void FFmpegRunner::install(FFmpegRunner *runner)
{
    installed() = runner;
}
