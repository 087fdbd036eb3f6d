/*
 * Compiles and instantiates the application's root QML item and keeps prepared engines in the
 * chosen language. An engine passes through prepareEngine first, because the root page is found
 * through what is set there. The component is then compiled ahead of time by preload or on the
 * spot, and both forms of create finish in instantiate. Prepared engines sit in one shared list,
 * which followLanguage walks to retranslate them when the settings change.
 */
#include "root/root.h"

#include "core/app_settings.h"
#include "core/language.h"

#include "core/network/engine_network.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QQuickItem>

Q_LOGGING_CATEGORY(lcRoot, "sonivra.root")

namespace {
// Weak pointers, so an engine destroyed elsewhere reads as null here instead of dangling.
QList<QPointer<QQmlEngine>> &preparedEngines()
{
    static QList<QPointer<QQmlEngine>> engines;
    return engines;
}
} // namespace

QMetaObject::Connection Root::followLanguage(AppSettings &settings)
{
    const auto follow = [&settings] {
        if (!Language::use(Language::resolve(settings.language())))
            return;
        // Drops engines destroyed since the last change; the loop below dereferences each entry
        // unchecked.
        preparedEngines().removeAll(nullptr);
        for (const QPointer<QQmlEngine> &engine : std::as_const(preparedEngines()))
            engine->retranslate();
    };
    follow();
    // The settings are sender and context at once, so the connection ends with the object the
    // lambda refers to.
    return QObject::connect(&settings, &AppSettings::changed, &settings, follow);
}

void Root::prepareEngine(QQmlEngine &engine)
{
    preparedEngines().append(&engine);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    static EngineNetworkFactory network; // not owned by the engine; it keeps nothing of its own
    engine.setNetworkAccessManagerFactory(&network);
}

namespace {

QQuickItem *instantiate(QQmlComponent &component, QQuickItem *parent, const QVariantMap &properties)
{
    QObject *made = component.isReady() ? component.createWithInitialProperties(properties) : nullptr;
    auto *root = qobject_cast<QQuickItem *>(made);
    if (!root) {
        qCCritical(lcRoot) << "cannot build the application's root:" << component.errorString();
        delete made;
        return nullptr;
    }
    // The item parent places it in the scene; the QObject parent set next owns and deletes it.
    root->setParentItem(parent);
    root->setParent(parent);
    return root;
}

const QUrl rootUrl(QStringLiteral("qrc:/qt/qml/Sonivra/root/MusicStudioApp.qml"));

} // namespace

QQmlComponent *Root::preload(QQmlEngine &engine)
{
    return new QQmlComponent(&engine, rootUrl, QQmlComponent::Asynchronous, &engine);
}

QCoro::Task<QQuickItem *> Root::create(QQmlEngine &engine, QQuickItem *parent, QQmlComponent *preloaded)
{
    QPointer<QQuickItem> target(parent);
    QPointer<QQmlComponent> component(preloaded ? preloaded : preload(engine));
    // Both pointers are weak because the component or the parent may be destroyed during the wait;
    // they are tested again after it.
    while (component && component->isLoading())
        co_await qCoro(component.data(), &QQmlComponent::statusChanged);
    if (!component || !target)
        co_return nullptr;
    co_return instantiate(*component, target, {});
}

QQuickItem *Root::create(QQmlEngine &engine, QQuickItem *parent, const QVariantMap &properties)
{
    QQmlComponent component(&engine, rootUrl);
    return instantiate(component, parent, properties);
}
