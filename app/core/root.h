#pragma once

#include <QVariantMap>

class QQmlEngine;
class QQuickItem;

namespace Root {

// Makes the engine ready for our pages: the import path of the application's QML module.
void prepareEngine(QQmlEngine &engine);

// Builds `MusicStudioApp` under `parent`. Null on failure; the reason goes to the log.
QQuickItem *create(QQmlEngine &engine, QQuickItem *parent, const QVariantMap &properties = {});

} // namespace Root
