// The tree is a Job Object that ends its processes when its last handle closes: ours, when we end.
// The process starts suspended and runs only once it is in the job, so nothing it starts escapes.
#include "core/platform/process_tree.h"

#include <QLoggingCategory>
#include <QProcess>

#include <windows.h>
#include <tlhelp32.h>

Q_LOGGING_CATEGORY(lcProcessTree, "sonivra.process")

struct ProcessTree::Native {
    HANDLE job = nullptr;
};

ProcessTree::ProcessTree(QProcess &process) : m_process(process), m_native(std::make_unique<Native>())
{
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *arguments) {
        arguments->flags |= CREATE_SUSPENDED;
    });
}

ProcessTree::~ProcessTree()
{
    if (m_native->job) // its leftovers end with it
        CloseHandle(m_native->job);
}

namespace {

// Every thread of a process of ours that was started suspended (only its first one is).
void resume(DWORD pid)
{
    HANDLE threads = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (threads == INVALID_HANDLE_VALUE)
        return;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(threads, &entry); more; more = Thread32Next(threads, &entry)) {
        if (entry.th32OwnerProcessID != pid)
            continue;
        if (HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID)) {
            ResumeThread(thread);
            CloseHandle(thread);
        }
    }
    CloseHandle(threads);
}

} // namespace

void ProcessTree::started()
{
    const auto pid = DWORD(m_process.processId());
    if (pid == 0)
        return;
    m_native->job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    HANDLE process = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, pid);
    const bool held = m_native->job && process
                      && SetInformationJobObject(m_native->job, JobObjectExtendedLimitInformation, &limits, sizeof(limits))
                      && AssignProcessToJobObject(m_native->job, process);
    if (!held)
        qCWarning(lcProcessTree) << "a started program could not be tied to us:" << GetLastError();
    if (process)
        CloseHandle(process);
    resume(pid); // a process that runs untied is still better than one that never runs
}

void ProcessTree::end()
{
    if (m_native->job)
        TerminateJobObject(m_native->job, 1);
    m_process.kill();
}
