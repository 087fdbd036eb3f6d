/*
 * Gives the engine its Linux paths and handles; a view's handle is its own address, which
 * engine.cpp casts back.
 */
#include "engine_platform.h"

#include <QDir>

uintptr_t nativeHandleOf(QQuickWindow *view) { return reinterpret_cast<uintptr_t>(view); }

#include <QFileInfo>
#include <QGuiApplication>

// Follows the link, then drops the file name: /opt/x/prog gives /opt/x.
QString programFolderBeforeQt() { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath(); }

QString appModuleIn(const QString &, const QString &dataFolder) { return QDir(dataFolder).absoluteFilePath(QStringLiteral("app.so")); }

bool ensurePlatform() { return QGuiApplication::instance() != nullptr; } // the host's sonivra_platform_initialize
