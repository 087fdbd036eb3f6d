/*
 * Hands each plugin's C entry point a registrar that the engine gives out under that plugin's
 * name.
 */
#include "plugin_registrant.h"

extern "C" {
// C linkage leaves parameter types out of the symbol names, so a signature that differs from a
// plugin's definition would still link; change both sides together.
void sonivra_register_audio_player(SonivraPluginRegistrar *registrar);
void sonivra_register_ffmpeg_runner(SonivraPluginRegistrar *registrar);
void sonivra_register_text_to_speech(SonivraPluginRegistrar *registrar);
void sonivra_register_share_sheet(SonivraPluginRegistrar *registrar);
void sonivra_register_url_launcher(SonivraPluginRegistrar *registrar);
void sonivra_register_video_player(SonivraPluginRegistrar *registrar);
}

// Both hosts call this from OnCreate, once the controller has an engine and before its view is
// embedded.
void RegisterPlugins(SonivraEngine *engine)
{
    sonivra_register_audio_player(sonivra_engine_get_registrar_for_plugin(engine, "AudioPlayerPlugin"));
    sonivra_register_ffmpeg_runner(sonivra_engine_get_registrar_for_plugin(engine, "FfmpegRunnerPlugin"));
    sonivra_register_text_to_speech(sonivra_engine_get_registrar_for_plugin(engine, "TextToSpeechPlugin"));
    sonivra_register_share_sheet(sonivra_engine_get_registrar_for_plugin(engine, "SharePlugin"));
    sonivra_register_url_launcher(sonivra_engine_get_registrar_for_plugin(engine, "UrlLauncherPlugin"));
    sonivra_register_video_player(sonivra_engine_get_registrar_for_plugin(engine, "VideoPlayerPlugin"));
}
