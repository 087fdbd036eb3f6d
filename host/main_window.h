// The main window: hosts the engine's view and registers the plugins.
#pragma once

#include "incoming_share.h"
#include "linux/linux_window.h"
#include "sonivra_engine.h"

// The Windows host slots its Win32Window in here.
using NativeWindow = LinuxWindow;

class MainWindow : public NativeWindow {
public:
    // `incoming`, when given, is attached to the engine once it exists.
    explicit MainWindow(const SonivraProject *project, host::IncomingShare *incoming = nullptr)
        : project_(project), incoming_(incoming) {}
    // Ends the engine here: the base class's destructor can no longer reach OnDestroy.
    ~MainWindow() override { Destroy(); }

protected:
    bool OnCreate() override;
    void OnDestroy() override;
    void MessageHandler(const SonivraWindowMessage &message) override;

private:
    const SonivraProject *project_;
    host::IncomingShare *incoming_;
    SonivraViewController *controller_ = nullptr;
};
