#include "core/platform/ffmpeg_runner.h"
#include "core/platform/share_sheet.h"
#include "core/platform/url_launcher.h"
#include "main_window.h"
#include "sonivra_engine.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

namespace {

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
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The host's flow: a hidden window, the engine and its plugins, the application's root, and
    // the window shown only once there is something to see.
    void mainWindowFlow()
    {
        SonivraProject *project = sonivra_project_create("../data");
        {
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
            QVERIFY(!window.GetHandle());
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
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        vemra.setProcessEnvironment(environment);
        vemra.start(QStringLiteral(VEMRA_PROGRAM), {});
        QVERIFY(vemra.waitForFinished(30000));
        QCOMPARE(vemra.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vemra.exitCode(), 1);
        QVERIFY(vemra.readAllStandardError().contains("vemra: cannot start the window system"));
    }

    // Without the application module there is no engine: creation fails and the program ends with 1.
    void noApplicationModule()
    {
        SonivraProject *project = sonivra_project_create("no-such-data");
        MainWindow window(project);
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
        TestEngine test;
        result = QTest::qExec(&test, argc, argv);
    }
    sonivra_platform_shutdown();
    return result;
}
#include "tst_engine.moc"
