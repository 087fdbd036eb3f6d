/*
 * Gives the header's extern template declaration for AudioOutput its single definition.
 */
#include "core/platform/audio_output.h"

template class Installable<AudioOutput>;
