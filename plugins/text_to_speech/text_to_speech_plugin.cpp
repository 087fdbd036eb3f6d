// The text-to-speech plugin. Its implementation arrives together with read-aloud; until then it
// registers nothing and the application runs without it.

struct SonivraPluginRegistrar;

extern "C" __attribute__((visibility("default"))) void sonivra_register_text_to_speech(SonivraPluginRegistrar *) {}
