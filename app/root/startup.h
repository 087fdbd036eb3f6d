#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <vector>

namespace Startup {

struct Operation {
    QString name;
    std::function<QCoro::Task<>()> run;
};

// Call before the application object exists: Qt's own event loop instead of GLib's. Streaming a
// download through Qt Network costs about twice the CPU on GLib's, whose cross-thread wake-ups
// dominate a fast transfer.
void chooseEventLoop();

// Routes the UI toolkit's warnings and errors ("qt") and errors escaping spawned tasks ("async")
// to the diagnostics log. The toolkit's own console output goes on as before.
void installErrorHooks();

// Runs the operations one after another; each failure is recorded under "startup" and the next
// operation still runs.
QCoro::Task<> runGuarded(std::vector<Operation> operations);

// Both phases: the settings, the lyrics library and the client id first; then the transfers,
// the player and incoming links. Nothing here touches the network.
QCoro::Task<> bringUpServices();

} // namespace Startup
