// What a plugin receives from the engine when it registers. Plugins are Qt code; the host only
// passes the pointer along.
#pragma once

#include <QPointer>
#include <QString>

class QQmlEngine;
class QQuickWindow;

struct SonivraPluginRegistrar {
    QString pluginName;
    QPointer<QQmlEngine> qmlEngine;
    QPointer<QQuickWindow> view;
};
