// vemra: the program the user starts. It owns the window and the message loop, starts the UI
// engine with the application module and registers the platform plugins; nothing more.

#include "arguments.h"
#include "incoming_share.h"
#include "linux/single_instance.h"
#include "main_window.h"
#include "sonivra_engine.h"

#include <cstdio>

int main(int argc, char **argv)
{
    std::vector<std::string> arguments = host::entryArguments(argc, argv);
    // A link handed to us (a desktop file passes it as the arguments) goes to the window that
    // already runs, if there is one; this start then ends without a window of its own.
    const std::optional<std::string> shared = host::IncomingShare::FromArguments(arguments);
    host::IncomingShare incoming(shared);
    host::SingleInstance instance;
    switch (instance.Claim(shared.value_or(std::string()))) {
    case host::SingleInstance::Role::handedOver:
        return 0;
    case host::SingleInstance::Role::failed:
        std::fprintf(stderr, "vemra: Sonivra is already running but did not answer\n");
        return 1;
    case host::SingleInstance::Role::first:
        break;
    }

    // The windowing system and the event loop come up before any window.
    if (!sonivra_platform_initialize(argc, argv))
        return 1;

    SonivraProject *project = sonivra_project_create("data");
    std::vector<const char *> pointers;
    for (const auto &argument : arguments)
        pointers.push_back(argument.c_str());
    sonivra_project_set_entry_arguments(project, static_cast<int>(pointers.size()), pointers.data());

    int code = 1;
    {
        MainWindow window(project, &incoming);
        if (window.Create("vemra", Point{10, 10}, Size{1280, 720})) {
            window.SetQuitOnClose(true);
            instance.Listen([&](const std::string &text) {
                if (!text.empty())
                    incoming.Deliver(text);
                sonivra_window_activate(window.GetHandle());
            });
            code = sonivra_platform_run_loop();
            instance.Stop();
        }
    }
    sonivra_project_destroy(project);
    sonivra_platform_shutdown();
    return code;
}
