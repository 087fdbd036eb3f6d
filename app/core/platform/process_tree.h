#pragma once

#include <QtGlobal>

#include <memory>

class QProcess;

// A started program and everything it starts, as one: ending it ends them all, and they all end
// with this program however it ends (killed too), so nothing is left writing our files.
// Made before QProcess::start(), told once it started, and kept while the process lives.
class ProcessTree {
public:
    explicit ProcessTree(QProcess &process);
    ~ProcessTree(); // ends what is still running of it
    ProcessTree(const ProcessTree &) = delete;
    ProcessTree &operator=(const ProcessTree &) = delete;

    void started();
    void end();

private:
    QProcess &m_process;
    struct Native;
    std::unique_ptr<Native> m_native;
};
