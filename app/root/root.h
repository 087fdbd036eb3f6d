#pragma once

#include <QCoro/QCoroTask>
#include <QVariantMap>

class QQmlComponent;
class QQmlEngine;
class QQuickItem;

class AppSettings;

namespace Root {

// Makes the engine ready for our pages: the import path of the application's QML module, and
// the transport's rules for the pictures pages load from the network.
void prepareEngine(QQmlEngine &engine);
// The interface speaks the language `settings` chose ("auto": the desktop's) from now on, and the
// open pages of every prepared engine change with it at once. The connection that follows it.
QMetaObject::Connection followLanguage(AppSettings &settings);

// Starts compiling `MusicStudioApp` and loading what it imports on the engine's loader thread, so
// that the work overlaps with start-up's services. Owned by the engine.
QQmlComponent *preload(QQmlEngine &engine);

// Builds `MusicStudioApp` under `parent`, from the preloaded component when one is given (waiting
// for it if it is still loading). Null on failure; the reason goes to the log.
QCoro::Task<QQuickItem *> create(QQmlEngine &engine, QQuickItem *parent, QQmlComponent *preloaded);
QQuickItem *create(QQmlEngine &engine, QQuickItem *parent, const QVariantMap &properties = {});

} // namespace Root
