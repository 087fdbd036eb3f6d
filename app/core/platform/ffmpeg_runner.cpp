/*
 * Gives the header's extern template declaration for FFmpegRunner its single definition.
 */
#include "core/platform/ffmpeg_runner.h"

template class Installable<FFmpegRunner>;
