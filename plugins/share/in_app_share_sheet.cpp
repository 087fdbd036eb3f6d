/*
 * Shows a QML panel inside the window for a set of files and waits until it is dismissed. The
 * panel receives the paths and this object as properties, so QML can call openFile, showInFolder
 * and copyFiles while shareFiles is suspended. Registration builds one instance and installs it as
 * the share sheet.
 */
#include "share/in_app_share_sheet.h"

#include "core/one_shot.h"
#include "plugin_registrar.h"

#include "share/show_in_folder.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

InAppShareSheet::InAppShareSheet(QQmlEngine *engine, QQuickWindow *view) : m_engine(engine), m_view(view) {}

QCoro::Task<> InAppShareSheet::shareFiles(QStringList paths)
{
    if (!m_engine || !m_view || paths.isEmpty())
        co_return;
    QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/sonivra/share/ShareSheetPanel.qml")));
    QObject *made = component.createWithInitialProperties(
        {{QStringLiteral("files"), paths}, {QStringLiteral("actions"), QVariant::fromValue<QObject *>(this)}});
    auto *panel = qobject_cast<QQuickItem *>(made);
    if (!panel) {
        qWarning("share sheet: %s", qPrintable(component.errorString()));
        // `made` may be null or an object that is no QQuickItem; delete accepts both.
        delete made;
        co_return;
    }
    panel->setParentItem(m_view->contentItem());
    QPointer<QQuickItem> guard(panel);
    auto dismissed = std::make_shared<Latch>();
    QObject::connect(panel, SIGNAL(dismissed()), dismissed.get(), SLOT(set()));
    // Destruction counts as dismissal too: if the panel goes first, no dismissed() would come and
    // the wait would not end. The guard is null by then.
    connect(panel, &QObject::destroyed, dismissed.get(), &Latch::set);
    co_await dismissed->wait();
    if (guard)
        guard->deleteLater();
}

bool InAppShareSheet::openFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool InAppShareSheet::showInFolder(const QString &path) { return showInFileManager(path); }

void InAppShareSheet::copyFiles(const QStringList &paths)
{
    QList<QUrl> urls;
    QByteArray gnome = "copy";
    for (const QString &path : paths) {
        urls << QUrl::fromLocalFile(path);
        gnome += '\n' + urls.last().toEncoded();
    }
    auto *data = new QMimeData;
    data->setUrls(urls); // text/uri-list: KDE, chat programs, browsers
    data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome); // GNOME's file managers
    data->setText(paths.join('\n'));
    // The clipboard takes ownership of `data`.
    QGuiApplication::clipboard()->setMimeData(data);
}

extern "C" __attribute__((visibility("default"))) void sonivra_register_share_sheet(SonivraPluginRegistrar *registrar)
{
    if (!registrar)
        return;
    static InAppShareSheet *sheet = nullptr;
    delete sheet;
    sheet = new InAppShareSheet(registrar->qmlEngine, registrar->view);
    ShareSheet::install(sheet);
}
