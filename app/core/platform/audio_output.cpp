#include "core/platform/audio_output.h"

namespace {
AudioOutput *&installed()
{
    static AudioOutput *output = nullptr;
    return output;
}
} // namespace

AudioOutput *AudioOutput::current() { return installed(); }

void AudioOutput::install(AudioOutput *output) { installed() = output; }
