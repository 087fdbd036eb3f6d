// vemra: the program the user starts. It owns the window and the message loop, starts the UI
// engine with the application module and registers the platform plugins; nothing more.

#include "arguments.h"
#include "main_window.h"
#include "sonivra_engine.h"

int main(int argc, char **argv)
{
    // The windowing system and the event loop come up before any window.
    if (!sonivra_platform_initialize(argc, argv))
        return 1;

    SonivraProject *project = sonivra_project_create("data");
    std::vector<std::string> arguments = host::entryArguments(argc, argv);
    std::vector<const char *> pointers;
    for (const auto &argument : arguments)
        pointers.push_back(argument.c_str());
    sonivra_project_set_entry_arguments(project, static_cast<int>(pointers.size()), pointers.data());

    int code = 1;
    {
        MainWindow window(project);
        if (window.Create("vemra", Point{10, 10}, Size{1280, 720})) {
            window.SetQuitOnClose(true);
            code = sonivra_platform_run_loop();
        }
    }
    sonivra_project_destroy(project);
    sonivra_platform_shutdown();
    return code;
}
