/*
 * Builds the application's QML root from a two-line inline document and places it under a given
 * item. prepareEngine() has to run first where the module is found through the import path it
 * adds.
 */
#include "core/root.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

Q_LOGGING_CATEGORY(lcRoot, "sonivra.root")

void Root::prepareEngine(QQmlEngine &engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

QQuickItem *Root::create(QQmlEngine &engine, QQuickItem *parent, const QVariantMap &properties)
{
    QQmlComponent component(&engine);
    component.setData("import Sonivra\nMusicStudioApp {}\n", QUrl(QStringLiteral("qrc:/sonivra/root.qml")));
    QObject *made = component.createWithInitialProperties(properties);
    auto *root = qobject_cast<QQuickItem *>(made);
    if (!root) {
        qCCritical(lcRoot) << "cannot build the application's root:" << component.errorString();
        // The object may exist without being a QQuickItem; when nothing was built, deleting null
        // does nothing.
        delete made;
        return nullptr;
    }
    root->setParentItem(parent);
    // The parent item gives the root its place in the scene; the QObject parent deletes it.
    root->setParent(parent);
    return root;
}
