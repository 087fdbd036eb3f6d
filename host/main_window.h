// The main window: hosts the engine's view and registers the plugins.
#pragma once

#include "linux/linux_window.h"
#include "sonivra_engine.h"

// The Windows host slots its Win32Window in here.
using NativeWindow = LinuxWindow;

class MainWindow : public NativeWindow {
public:
    explicit MainWindow(const SonivraProject *project) : project_(project) {}

protected:
    bool OnCreate() override;
    void OnDestroy() override;
    void MessageHandler(const SonivraWindowMessage &message) override;

private:
    const SonivraProject *project_;
    SonivraViewController *controller_ = nullptr;
};
