// The tree is the process's own process group; on Linux the parent's death is its end too.
#include "core/platform/process_tree.h"

#include <QProcess>

#include <csignal>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

struct ProcessTree::Native {};

ProcessTree::ProcessTree(QProcess &process) : m_process(process)
{
    process.setChildProcessModifier([] {
        ::setpgid(0, 0);
#ifdef Q_OS_LINUX
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    });
}

ProcessTree::~ProcessTree()
{
    if (m_process.state() != QProcess::NotRunning)
        end();
}

void ProcessTree::started() {}

void ProcessTree::end()
{
    if (const qint64 pid = m_process.processId(); pid > 0 && m_process.state() != QProcess::NotRunning)
        ::kill(-pid_t(pid), SIGKILL);
    m_process.kill();
}
