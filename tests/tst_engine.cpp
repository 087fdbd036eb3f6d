/*
 * Drives the Linux host end to end with Qt Test: real windows inside this process, and the built
 * program started as a separate process. The tests that open a window follow one order: create a
 * project, build a MainWindow on it, call Create, then let the event loop run until the
 * application's root appears in a QQuickWindow inside the frame. The link test also joins a
 * SingleInstance to an IncomingShare, so that text from a later start reaches the running window.
 * main keeps platform start and shutdown around the whole run.
 */
#include "core/platform/ffmpeg_runner.h"
#include "core/platform/share_sheet.h"
#include "core/platform/url_launcher.h"
#include "features/home/home_shell_state.h"
#include "incoming_share.h"
#include "linux/single_instance.h"
#include "main_window.h"
#include "services/incoming/incoming_share.h"
#include "sonivra_engine.h"
#include "support/test_files.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace {

// Finds the first parentless window whose title matches exactly, or null. Callers rely on the null
// as well: after a close it shows that the frame is gone.
QWindow *topLevel(const QString &title)
{
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (window->title() == title && !window->parent())
            return window;
    return nullptr;
}

} // namespace

class TestEngine : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test. Test mode moves the user locations of
    // QStandardPaths away from the real ones, but only in this process, not in the programs
    // started below.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The host's flow: a hidden window, the engine and its plugins, the application's root, and
    // the window shown only once there is something to see.
    void mainWindowFlow()
    {
        SonivraProject *project = sonivra_project_create("../data");
        {
            // The inner block ends the window's life before the project it was built on is
            // destroyed.
            MainWindow window(project);
            QVERIFY(window.Create("vemra", Point{10, 10}, Size{1280, 720}));
            window.SetQuitOnClose(true);
            QWindow *frame = topLevel(QStringLiteral("vemra"));
            QVERIFY(frame);
            QCOMPARE(frame->geometry(), QRect(10, 10, 1280, 720));
            QVERIFY(!frame->isVisible());

            // The plugins came in before the application's entry ran.
            QVERIFY(FFmpegRunner::current());
            QVERIFY(ShareSheet::current());
            QVERIFY(UrlLauncher::current());

            // QTRY_VERIFY runs the event loop while it waits, which the plain checks above do not.
            QTRY_VERIFY(frame->isVisible());
            auto *view = qobject_cast<QQuickWindow *>(frame->findChild<QQuickWindow *>());
            QVERIFY(view);
            QCOMPARE(view->parent(), frame);
            QTRY_VERIFY(!view->contentItem()->childItems().isEmpty()); // MusicStudioApp
            QCOMPARE(view->size(), QSize(1280, 720));

            frame->resize(900, 600);
            QTRY_COMPARE(view->size(), QSize(900, 600));

            frame->close();
            QTRY_VERIFY(!topLevel(QStringLiteral("vemra")));
            // The MainWindow object is still alive here; only its native window is gone, so the
            // handle must read as null.
            QVERIFY(!window.GetHandle());
        }
        sonivra_project_destroy(project);
    }

    // A link given at launch reaches the application; a later start hands its text to this window
    // and ends at once, without a window of its own.
    void sharedLinksReachTheRunningWindow()
    {
        QTemporaryDir runtime;
        // The programs started below get this same directory as XDG_RUNTIME_DIR, so they meet this
        // instance and not one the user has running.
        host::SingleInstance first(runtime.filePath(QStringLiteral("sonivra")).toStdString());
        const std::string launch = "Ascultă https://www.youtube.com/watch?v=a+b&t=1";
        QCOMPARE(first.Claim(launch), host::SingleInstance::Role::first);
        // Declared outside the block because the window holds a pointer to it and must go first.
        host::IncomingShare incoming(launch);
        SonivraProject *project = sonivra_project_create("../data");
        {
            MainWindow window(project, &incoming);
            QVERIFY(window.Create("vemra", Point{10, 10}, Size{1280, 720}));
            // The callback refers to the window and to incoming, so Stop has to run before the
            // block ends. Empty text comes from a start without arguments: it raises the window
            // but delivers nothing, which leaves the last link in place.
            first.Listen([&](const std::string &text) {
                if (!text.empty())
                    incoming.Deliver(text);
                sonivra_window_activate(window.GetHandle());
            });
            // The word before the link is dropped, while the + and & inside it must survive
            // unchanged.
            QTRY_COMPARE(::IncomingShare::I().url(), QStringLiteral("https://www.youtube.com/watch?v=a+b&t=1"));
            QWindow *frame = topLevel(QStringLiteral("vemra"));
            QTRY_VERIFY(frame && frame->isVisible());
            auto *view = frame->findChild<QQuickWindow *>();
            HomeShellState *shell = nullptr;
            // The shell's state, once the shell is there.
            const auto shellState = [view]() -> HomeShellState * {
                QList<QQuickItem *> items{view->contentItem()};
                while (!items.isEmpty()) {
                    QQuickItem *item = items.takeFirst();
                    if (item->objectName() == QLatin1String("homeShell"))
                        return qobject_cast<HomeShellState *>(item->property("screenState").value<QObject *>());
                    items << item->childItems();
                }
                return nullptr;
            };
            // The inner parentheses hold an assignment: each retry searches anew, and the
            // successful one leaves the pointer in shell.
            QTRY_VERIFY_WITH_TIMEOUT((shell = shellState()), 15000);
            QCOMPARE(shell->selectedIndex(), int(HomeShellState::Universal));

            // Runs the program to its end and returns its exit code with its error output. After
            // about 10 seconds (1000 waits of 10 ms) it kills the process and returns -1, which no
            // caller accepts.
            const auto start = [&runtime](const QStringList &arguments) {
                QProcess later;
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
                later.setProcessEnvironment(environment);
                later.start(TestFiles::fromBuild(QStringLiteral(VEMRA_PROGRAM)), arguments);
                // Its answer comes from this process's event loop, which must keep running.
                for (int waited = 0; later.state() != QProcess::NotRunning && waited < 10000; waited += 10)
                    QTest::qWait(10);
                if (later.state() != QProcess::NotRunning) {
                    later.kill();
                    later.waitForFinished();
                    return std::make_pair(-1, QByteArray("still running"));
                }
                return std::make_pair(later.exitCode(), later.readAllStandardError());
            };
            QTRY_VERIFY(shell->property("shown").toBool()); // the splash has made way
            // Moves away from Universal first; otherwise the check after the second link would
            // pass without any switch.
            shell->select(HomeShellState::Lyrics);
            // The text arrives as two arguments, and the parentheses around the link must not end
            // up in the URL.
            const auto [code, errors] = start({QStringLiteral("Uite"), QStringLiteral("(https://soundcloud.com/a/b)")});
            QCOMPARE(code, 0);
            QCOMPARE(errors, QByteArray());
            QTRY_COMPARE(::IncomingShare::I().url(), QStringLiteral("https://soundcloud.com/a/b"));
            QCOMPARE(shell->selectedIndex(), int(HomeShellState::Universal));

            // A start without a link only brings the window forward.
            QCOMPARE(start({}).first, 0);
            QCOMPARE(::IncomingShare::I().url(), QStringLiteral("https://soundcloud.com/a/b"));
            first.Stop();
        }
        sonivra_project_destroy(project);
    }

    // No display to open: the program says why and ends with 1, not with an abort.
    void noDisplayEndsWithOne()
    {
        QProcess vemra;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":9999"));
        // With this removed and DISPLAY pointing at :9999, the program is left without a display
        // from the session.
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        QTemporaryDir runtime; // a Sonivra running elsewhere must not take this start over
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        vemra.setProcessEnvironment(environment);
        vemra.start(TestFiles::fromBuild(QStringLiteral(VEMRA_PROGRAM)), {});
        // A blocking wait is fine here, unlike in the link test, because this start needs no
        // answer from the test's own event loop.
        QVERIFY(vemra.waitForFinished(30000));
        // Checked apart from the exit code, since an abort would be reported as CrashExit.
        QCOMPARE(vemra.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vemra.exitCode(), 1);
        QVERIFY(vemra.readAllStandardError().contains("vemra: cannot start the window system"));
    }

    // Without the application module there is no engine: creation fails and the program ends with 1.
    void noApplicationModule()
    {
        SonivraProject *project = sonivra_project_create("no-such-data");
        MainWindow window(project);
        // The missing directory shows up here, as a false return from Create, and not when the
        // project is made.
        QVERIFY(!window.Create("vemra", Point{10, 10}, Size{400, 300}));
        sonivra_project_destroy(project);
    }
};

int main(int argc, char **argv)
{
    if (!sonivra_platform_initialize(argc, argv))
        return 1;
    int result;
    {
        // The block destroys the test object before the platform shuts down; result lives outside
        // it to carry the exit code past that point.
        TestEngine test;
        result = QTest::qExec(&test, argc, argv);
    }
    sonivra_platform_shutdown();
    return result;
}
#include "tst_engine.moc"
