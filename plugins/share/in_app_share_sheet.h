#pragma once

#include "core/platform/share_sheet.h"

#include <QObject>
#include <QPointer>

class QQmlEngine;
class QQuickWindow;

// Linux has no system share sheet: a small sheet inside the window offers to open the file with
// its default application, show it in its folder, or copy it as a file for file managers and
// chat programs.
class InAppShareSheet : public QObject, public ShareSheet {
    Q_OBJECT
public:
    InAppShareSheet(QQmlEngine *engine, QQuickWindow *view);

    QCoro::Task<> shareFiles(QStringList paths) override;

    Q_INVOKABLE bool openFile(const QString &path);
    Q_INVOKABLE bool showInFolder(const QString &path);
    Q_INVOKABLE void copyFiles(const QStringList &paths);

private:
    QPointer<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_view;
};

struct SonivraPluginRegistrar;
extern "C" void sonivra_register_share_sheet(SonivraPluginRegistrar *registrar);
