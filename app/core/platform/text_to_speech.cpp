/*
 * Emits the Installable code for the speech engine once; its header stops other units from
 * instantiating it.
 */
#include "core/platform/text_to_speech.h"

template class Installable<TextToSpeech>;
