#pragma once

#include "sonivra_engine.h"

// Registers the six platform plugins, in this order: audio player, FFmpeg, text-to-speech, share
// sheet, URL launcher, video player.
void RegisterPlugins(SonivraEngine *engine);
