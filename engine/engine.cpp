// The UI engine on Qt Quick: one QQmlEngine and one QQuickWindow per view controller, the
// application module loaded from the project, and a small top-level window layer for Linux.

#include "app_entry.h"
#include "engine_platform.h"
#include "plugin_registrar.h"
#include "sonivra_engine.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QAccessible>
#include <QAccessibleObject>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <QLibrary>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QWindow>

#include <map>
#include <memory>
#include <string>
#include <vector>

Q_LOGGING_CATEGORY(lcEngine, "sonivra.engine")

struct SonivraProject {
    QString dataFolder;
    QString assetFolder;
    QString appModule;
    std::vector<std::string> arguments;
};

// Both ends of the method channels: the host's handlers and the application's.
struct SonivraChannels {
    struct HostSide {
        SonivraMethodHandler handler;
        void *user;
    };
    struct AppSide {
        SonivraCallHandler handler;
        void *user;
    };
    std::map<std::string, HostSide> host;
    std::map<std::string, AppSide> app;
};

struct SonivraMethodReply {
    SonivraReplyCallback callback;
    void *user;
};

struct SonivraFdWatch {
    std::unique_ptr<QSocketNotifier> notifier;
};

// One set for the process, not one per engine: the application keeps its pointer for good, and
// after an engine is gone its calls find no handler instead of freed memory.
static SonivraChannels g_channels;

struct SonivraEngine {
    SonivraViewController *controller = nullptr;
    QQmlEngine *qml = nullptr;
    std::map<std::string, std::unique_ptr<SonivraPluginRegistrar>> registrars;
    QObject *context = nullptr; // owner of connections that must die with the engine
};

struct SonivraViewController {
    SonivraEngine engine;
    QQuickWindow *view = nullptr;
    SonivraProject project;
    std::vector<const char *> argumentPointers;
    QByteArray assetFolder;
};

QQuickWindow *viewOfController(SonivraViewController *controller) { return controller ? controller->view : nullptr; }

namespace {

// Made and ended by the host's calls, never by static destruction: at exit the libraries Qt
// needs may already be gone.
QGuiApplication *g_application = nullptr;
int g_argc = 0;
std::vector<std::string> g_argvStorage;
std::vector<char *> g_argv;

QString programFolder() { return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : programFolderBeforeQt(); }

const QColor viewColor(0xFF07070C); // the splash's background

QQuickWindow *viewOf(uintptr_t handle) { return reinterpret_cast<QQuickWindow *>(handle); }

// Fires once the view shows something: its first rendered frame, or, while the view cannot be
// rendered because its window is still hidden, the moment the application has put its root in.
void whenReady(SonivraViewController *controller, SonivraFrameCallback callback, void *user)
{
    QQuickWindow *view = controller->view;
    auto done = std::make_shared<bool>(false);
    auto fire = [done, callback, user] {
        if (*done)
            return;
        *done = true;
        callback(user);
    };
    QObject::connect(view, &QQuickWindow::frameSwapped, controller->engine.context, fire, Qt::QueuedConnection);
    auto checkContent = [view, fire] {
        if (!view->isExposed() && !view->contentItem()->childItems().isEmpty())
            fire();
    };
    QObject::connect(view->contentItem(), &QQuickItem::childrenChanged, controller->engine.context, checkContent,
                     Qt::QueuedConnection);
    QTimer::singleShot(0, controller->engine.context, checkContent);
}

// Painted in the splash's colour: between the moment the window system maps it and the view's
// first frame, the user sees the splash's background rather than an empty frame.
class TopLevelWindow : public QRasterWindow {
public:
    TopLevelWindow(SonivraMessageHandler handler, void *user) : m_handler(handler), m_user(user) {}

    void send(SonivraMessageKind kind)
    {
        SonivraWindowMessage message{kind, width(), height()};
        m_handler(m_user, &message);
    }

    // What assistive technology starts from: see TopLevelAccessible.
    QAccessibleInterface *accessibleRoot() const override
    {
        return QAccessible::queryAccessibleInterface(const_cast<TopLevelWindow *>(this));
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), viewColor); }

    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Close:
            event->ignore(); // the owner decides; it destroys the window when it agrees
            send(SONIVRA_MESSAGE_CLOSE);
            return true;
        case QEvent::Resize:
            send(SONIVRA_MESSAGE_SIZE);
            break;
        case QEvent::FocusIn:
            send(SONIVRA_MESSAGE_ACTIVATE);
            break;
        case QEvent::ApplicationFontChange:
            send(SONIVRA_MESSAGE_FONT_CHANGE);
            break;
        case QEvent::ScreenChangeInternal:
            send(SONIVRA_MESSAGE_DPI_CHANGED);
            break;
        default:
            break;
        }
        return QRasterWindow::event(event);
    }

private:
    SonivraMessageHandler m_handler;
    void *m_user;
};

} // namespace

// Assistive technology finds an application's windows among its top-level windows; the view is
// a child window of the host's, so the top-level says what it holds: a frame with the view (and
// through it every page) inside.
class TopLevelAccessible : public QAccessibleObject {
public:
    explicit TopLevelAccessible(TopLevelWindow *window) : QAccessibleObject(window) {}

    QWindow *window() const override { return static_cast<QWindow *>(object()); }
    QAccessible::Role role() const override { return QAccessible::Window; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? window()->title() : QString();
    }
    QRect rect() const override { return window()->geometry(); }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.active = window()->isActive();
        s.invisible = !window()->isVisible();
        return s;
    }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(qApp); }
    int childCount() const override { return int(views().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QQuickWindow *> list = views();
        return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(views().indexOf(qobject_cast<QQuickWindow *>(child->object()))) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface *c = child(i); c && c->rect().contains(x, y))
                return c;
        return nullptr;
    }

private:
    QList<QQuickWindow *> views() const { return object()->findChildren<QQuickWindow *>(Qt::FindDirectChildrenOnly); }
};

QAccessibleInterface *accessibleTopLevel(const QString &, QObject *object)
{
    if (auto *window = dynamic_cast<TopLevelWindow *>(object))
        return new TopLevelAccessible(window);
    return nullptr;
}

struct SonivraWindow {
    std::unique_ptr<TopLevelWindow> window;
};

namespace {

void callHost(SonivraChannels *channels, const char *channel, const uint8_t *call, size_t size,
              SonivraReplyCallback reply, void *replyData)
{
    const auto found = channels->host.find(channel);
    if (found == channels->host.end()) {
        reply(replyData, nullptr, 0, false);
        return;
    }
    found->second.handler(found->second.user, call, size, new SonivraMethodReply{reply, replyData});
}

void setAppHandler(SonivraChannels *channels, const char *channel, SonivraCallHandler handler, void *user)
{
    if (handler)
        channels->app[channel] = {handler, user};
    else
        channels->app.erase(channel);
}

} // namespace

extern "C" {

bool sonivra_platform_initialize(int argc, char **argv)
{
    if (g_application)
        return true;
    // Qt's own event loop: on GLib's, Qt Network's cross-thread wake-ups cost about twice the CPU
    // of a fast download.
    if (qEnvironmentVariableIsEmpty("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    g_argvStorage.assign(argv, argv + argc);
    g_argv.clear();
    for (auto &argument : g_argvStorage)
        g_argv.push_back(argument.data());
    g_argv.push_back(nullptr);
    g_argc = argc;
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // Without a display Qt ends the process from inside its constructor (abort, code 134): say
    // why and end with 1, as for any other failure to start.
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "vemra: cannot start the window system: %s\n", qPrintable(message));
            std::fflush(stderr);
            std::_Exit(1);
        }
        if (previous)
            previous(type, context, message);
    });
    g_application = new QGuiApplication(g_argc, g_argv.data());
    qInstallMessageHandler(previous);
    QAccessible::installFactory(accessibleTopLevel);
    // The host ends the process when its main window is destroyed, not Qt.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The desktop groups the window with its launcher and icon (sonivra.desktop).
    QGuiApplication::setDesktopFileName(QStringLiteral("sonivra"));
    return true;
}

int sonivra_platform_run_loop(void) { return QGuiApplication::exec(); }

SonivraFdWatch *sonivra_platform_watch_fd(int fd, SonivraFdCallback callback, void *user_data)
{
    auto *watch = new SonivraFdWatch{std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read)};
    QObject::connect(watch->notifier.get(), &QSocketNotifier::activated, watch->notifier.get(),
                     [callback, user_data, fd] { callback(user_data, fd); });
    return watch;
}

void sonivra_platform_unwatch_fd(SonivraFdWatch *watch)
{
    if (!watch)
        return;
    // Perhaps inside the notifier's own signal: it goes once that has returned.
    QSocketNotifier *notifier = watch->notifier.release();
    notifier->setEnabled(false);
    notifier->deleteLater();
    delete watch;
}

void sonivra_platform_shutdown(void)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // ended watches among them
    delete g_application;
    g_application = nullptr;
}

void sonivra_platform_quit(int code) { QCoreApplication::exit(code); }

SonivraProject *sonivra_project_create(const char *data_folder)
{
    auto *project = new SonivraProject;
    const QDir data(QDir(programFolder()).absoluteFilePath(QString::fromUtf8(data_folder)));
    project->dataFolder = data.absolutePath();
    project->assetFolder = data.absoluteFilePath(QStringLiteral("assets"));
    project->appModule = appModuleIn(programFolder(), data.absolutePath());
    return project;
}

void sonivra_project_set_entry_arguments(SonivraProject *project, int count, const char *const *arguments)
{
    project->arguments.assign(arguments, arguments + count);
}

void sonivra_project_destroy(SonivraProject *project) { delete project; }

SonivraViewController *sonivra_view_controller_create(int width, int height, const SonivraProject *project)
{
    if (!project || !ensurePlatform() || !g_application)
        return nullptr;
    QLibrary module(project->appModule);
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    auto entry = reinterpret_cast<SonivraAppEntry>(module.resolve("sonivra_app_main"));
    if (!entry) {
        qCCritical(lcEngine) << "cannot start the application module:" << module.errorString();
        return nullptr;
    }

    auto *controller = new SonivraViewController;
    controller->project = *project;
    for (const auto &argument : controller->project.arguments)
        controller->argumentPointers.push_back(argument.c_str());
    controller->assetFolder = project->assetFolder.toUtf8();
    controller->engine.controller = controller;
    controller->engine.context = new QObject;
    controller->engine.qml = new QQmlEngine;
    controller->engine.qml->addImportPath(QStringLiteral("qrc:/qt/qml"));
    controller->view = new QQuickWindow;
    controller->view->setColor(viewColor);
    controller->view->setTitle(QStringLiteral("Sonivra")); // its name for assistive technology
    controller->view->resize(width, height);
    // The moment the user first sees the window, for start-up measurements
    // (QT_LOGGING_RULES="sonivra.engine.info=true").
    // Queued, so two quick frames can both be on their way: a flag keeps it to one line.
    auto logged = std::make_shared<bool>(false);
    QObject::connect(controller->view, &QQuickWindow::frameSwapped, controller->engine.context,
        [logged] {
            if (std::exchange(*logged, true))
                return;
            qCInfo(lcEngine, "first frame at %lld", QDateTime::currentMSecsSinceEpoch());
#ifdef __GLIBC__
            // Start-up (QML compilation, type loading) frees far more than it keeps; once the
            // window shows, the allocator gives those pages back instead of holding them idle.
            QTimer::singleShot(1000, [] { malloc_trim(0); });
#endif
        }, Qt::QueuedConnection);

    QTimer::singleShot(0, controller->engine.context, [controller, entry] {
        const SonivraAppContext context{
            controller->engine.qml, controller->view, controller->assetFolder.constData(),
            static_cast<int>(controller->argumentPointers.size()), controller->argumentPointers.data(),
            {&g_channels, callHost, setAppHandler}};
        entry(&context);
    });
    return controller;
}

SonivraEngine *sonivra_view_controller_get_engine(SonivraViewController *controller)
{
    return controller && controller->engine.qml ? &controller->engine : nullptr;
}

SonivraView *sonivra_view_controller_get_view(SonivraViewController *controller)
{
    return controller && controller->view ? reinterpret_cast<SonivraView *>(controller->view) : nullptr;
}

bool sonivra_view_controller_handle_top_level_message(SonivraViewController *, const SonivraWindowMessage *,
                                                      intptr_t *)
{
    // The view receives its input from the window system itself; nothing to take over here.
    return false;
}

void sonivra_view_controller_force_redraw(SonivraViewController *controller) { controller->view->update(); }

void sonivra_view_controller_destroy(SonivraViewController *controller)
{
    if (!controller)
        return;
    g_channels.host.clear();
    g_channels.app.clear();
    delete controller->engine.context;
    // Items first, while the engine that made them still exists.
    for (QQuickItem *item : controller->view->contentItem()->childItems())
        delete item;
    delete controller->view;
    delete controller->engine.qml;
    delete controller;
}

uintptr_t sonivra_view_get_native_handle(SonivraView *view) { return view ? nativeHandleOf(reinterpret_cast<QQuickWindow *>(view)) : 0; }

SonivraPluginRegistrar *sonivra_engine_get_registrar_for_plugin(SonivraEngine *engine, const char *plugin_name)
{
    auto &slot = engine->registrars[plugin_name];
    if (!slot) {
        slot = std::make_unique<SonivraPluginRegistrar>();
        slot->pluginName = QString::fromUtf8(plugin_name);
        slot->qmlEngine = engine->qml;
        slot->view = engine->controller->view;
    }
    return slot.get();
}

void sonivra_engine_set_next_frame_callback(SonivraEngine *engine, SonivraFrameCallback callback, void *user_data)
{
    whenReady(engine->controller, callback, user_data);
}

void sonivra_engine_set_method_handler(SonivraEngine *engine, const char *channel, SonivraMethodHandler handler,
                                       void *user_data)
{
    (void)engine;
    if (handler)
        g_channels.host[channel] = {handler, user_data};
    else
        g_channels.host.erase(channel);
}

void sonivra_method_reply_send(SonivraMethodReply *reply, const uint8_t *envelope, size_t size)
{
    reply->callback(reply->user, envelope, size, true);
    delete reply;
}

bool sonivra_engine_send_method_call(SonivraEngine *engine, const char *channel, const uint8_t *call, size_t size)
{
    (void)engine;
    const auto found = g_channels.app.find(channel);
    if (found == g_channels.app.end())
        return false;
    found->second.handler(found->second.user, call, size);
    return true;
}

void sonivra_engine_reload_system_fonts(SonivraEngine *)
{
    // Setting the font again makes every text measure itself anew with what the system now has.
    QGuiApplication::setFont(QGuiApplication::font());
}

SonivraWindow *sonivra_window_create(const char *title, int x, int y, int width, int height,
                                     SonivraMessageHandler handler, void *user_data)
{
    if (!g_application)
        return nullptr;
    auto *window = new SonivraWindow{std::make_unique<TopLevelWindow>(handler, user_data)};
    window->window->setTitle(QString::fromUtf8(title));
    window->window->setGeometry(x, y, width, height);
    window->window->create();
    return window;
}

void sonivra_window_show(SonivraWindow *window) { window->window->show(); }

void sonivra_window_activate(SonivraWindow *window)
{
    QWindow *top = window->window.get();
    if (top->windowStates() & Qt::WindowMinimized)
        top->setWindowStates(top->windowStates() & ~Qt::WindowMinimized);
    top->show();
    top->raise();
    top->requestActivate();
}

void sonivra_window_client_size(SonivraWindow *window, int *width, int *height)
{
    *width = window->window->width();
    *height = window->window->height();
}

void sonivra_window_set_child(SonivraWindow *window, uintptr_t child)
{
    QQuickWindow *view = viewOf(child);
    view->setParent(window->window.get());
    view->setGeometry(0, 0, window->window->width(), window->window->height());
    view->show();
    view->requestActivate();
}

void sonivra_window_move_child(SonivraWindow *, uintptr_t child, int width, int height)
{
    viewOf(child)->setGeometry(0, 0, width, height);
}

void sonivra_window_focus_child(SonivraWindow *, uintptr_t child) { viewOf(child)->requestActivate(); }

void sonivra_window_destroy(SonivraWindow *window) { delete window; }

} // extern "C"
