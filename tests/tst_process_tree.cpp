// A program started as a tree ends with all it started: the child it left behind too.
#include "core/platform/process_tree.h"
#include "support/test_files.h"

#include <QProcess>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QFile>
#endif

namespace {

bool alive(qint64 pid)
{
#ifdef Q_OS_WIN
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!process)
        return false;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
#else
    // Orphaned, it is reaped by whoever adopts it, if at all: a zombie has ended too.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype state = line.lastIndexOf(')') + 2;
    return state < line.size() && line[state] != 'Z' && line[state] != 'X';
#endif
}

} // namespace

class ProcessTreeTest : public QObject {
    Q_OBJECT

private slots:
    void endingTheTreeEndsWhatItStarted_data()
    {
        QTest::addColumn<bool>("byDestruction");
        QTest::newRow("ended") << false;
        QTest::newRow("let go while it runs") << true;
    }

    void endingTheTreeEndsWhatItStarted()
    {
        QFETCH(bool, byDestruction);
        QProcess parent;
        auto tree = std::make_unique<ProcessTree>(parent);
        parent.start(TestFiles::fromBuild(QStringLiteral(TREE_MEMBER)), {QStringLiteral("parent")});
        tree->started();
        // It runs once it is in the tree, and what it starts is in the tree too.
        QVERIFY2(parent.waitForReadyRead(20000), qPrintable(parent.errorString()));
        const qint64 child = parent.readLine().trimmed().toLongLong();
        QVERIFY(child > 0);
        QVERIFY(alive(child));
        if (byDestruction)
            tree.reset();
        else
            tree->end();
        QVERIFY(parent.waitForFinished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!alive(child), 10000);
    }
};

QTEST_GUILESS_MAIN(ProcessTreeTest)
#include "tst_process_tree.moc"
