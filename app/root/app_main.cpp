// The application module's entry: the engine calls it once its plugins are registered.

#include "app_entry.h"
#include "core/assets.h"
#include "core/async.h"
#include "root/root.h"
#include "root/startup.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

QCoro::Task<> start(QPointer<QQmlEngine> engine, QPointer<QQuickWindow> view)
{
    // The pages compile on the engine's loader thread while the services come up.
    QPointer<QQmlComponent> root = Root::preload(*engine);
    co_await Startup::bringUpServices();
    if (engine && view) {
        QQuickItem *content = view->contentItem();
        QQuickItem *made = co_await Root::create(*engine, content, root.data());
        // A window that can never show anything is not shown: the program ends with 1.
        if (!made && view)
            QCoreApplication::exit(1);
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) void sonivra_app_main(const SonivraAppContext *context)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Sonivra"));
    QCoreApplication::setApplicationName(QStringLiteral("Sonivra"));
    Startup::installErrorHooks();

    Assets::setFolder(QString::fromUtf8(context->assetFolder));
    Assets::loadFonts();
    // Also for what opens outside the root, such as the share sheet.
    QGuiApplication::setFont(QFont(QStringLiteral("Space Grotesk")));
    QGuiApplication::setWindowIcon(QIcon(Assets::folder() + QStringLiteral("/icon/icon.png")));

    auto *engine = static_cast<QQmlEngine *>(context->qmlEngine);
    Root::prepareEngine(*engine);
    Async::spawn(start(engine, static_cast<QQuickWindow *>(context->view)));
}
