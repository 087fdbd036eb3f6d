// A member of a process tree for the tests: "parent" starts another of itself as "child", says
// the child's process id and waits; "child" waits. Neither ends on its own within a minute.
#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QProcess child; // lives as long as the parent waits
    if (application.arguments().value(1) == QStringLiteral("parent")) {
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("child")});
        child.start();
        if (!child.waitForStarted())
            return 2;
        std::printf("%lld\n", static_cast<long long>(child.processId()));
        std::fflush(stdout);
    }
    QThread::sleep(60);
    return 0;
}
