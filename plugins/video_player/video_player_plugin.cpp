// The video player plugin. Its implementation arrives together with the media preview; until then it
// registers nothing and the application runs without it.

struct SonivraPluginRegistrar;

extern "C" __attribute__((visibility("default"))) void sonivra_register_video_player(SonivraPluginRegistrar *) {}
