// The audio player plugin. Its implementation arrives together with the app-wide player; until then it
// registers nothing and the application runs without it.

struct SonivraPluginRegistrar;

extern "C" __attribute__((visibility("default"))) void sonivra_register_audio_player(SonivraPluginRegistrar *) {}
