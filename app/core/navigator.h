#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

// Every "show this" of a page goes here, and one place of the root's QML (its page stack) turns
// the requests into pages: no page opens another itself, or knows its module. The states the
// editor and the karaoke work on are made by the composition root. A reference chosen on one page
// is told to whoever shows the lyrics page.
class Navigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // The pages shown on top of the home shell.
    enum Page { Editor, Karaoke, Preview, TextFile, Transfers, Settings, Projects, Project };
    Q_ENUM(Page)

    using MakeEditor = std::function<QObject *(const QString &path, const QString &name, bool video)>;
    using MakeKaraoke = std::function<QObject *(const QString &path, const QString &name)>;
    // Not default-constructible: QML would make one by that constructor rather than by create().
    Navigator(MakeEditor makeEditor, MakeKaraoke makeKaraoke)
        : m_makeEditor(std::move(makeEditor)), m_makeKaraoke(std::move(makeKaraoke))
    {
    }
    // One per engine, made by the composition root with that engine's instances.
    static Navigator *create(QQmlEngine *engine, QJSEngine *);

    // The editor on a file, its state opening it (it deletes itself once its page has closed).
    Q_INVOKABLE void showEditor(const QString &path, const QString &name, bool video)
    {
        show(Editor, {{QStringLiteral("screenState"), QVariant::fromValue(m_makeEditor(path, name, video))}});
    }
    // The karaoke on a song, its state starting it (it deletes itself once its page has closed).
    Q_INVOKABLE void showKaraoke(const QString &path, const QString &name)
    {
        show(Karaoke, {{QStringLiteral("screenState"), QVariant::fromValue(m_makeKaraoke(path, name))}});
    }
    Q_INVOKABLE void showPreview(const QString &source, const QString &title, bool video)
    {
        show(Preview, {{QStringLiteral("source"), source}, {QStringLiteral("title"), title}, {QStringLiteral("video"), video}});
    }
    Q_INVOKABLE void showTextFile(const QString &title, const QString &body)
    {
        show(TextFile, {{QStringLiteral("title"), title}, {QStringLiteral("body"), body}});
    }
    Q_INVOKABLE void showTransfers() { show(Transfers, {}); }
    Q_INVOKABLE void showSettings() { show(Settings, {}); }
    Q_INVOKABLE void showProjects() { show(Projects, {}); }
    // One saved project, on the state its list made for it.
    Q_INVOKABLE void showProject(QObject *state) { show(Project, {{QStringLiteral("screenState"), QVariant::fromValue(state)}}); }
    // The page on top closes (the system's back, Esc, a page's own back button).
    Q_INVOKABLE void back() { emit backRequested(); }
    // Told by the page stack once a page has closed.
    Q_INVOKABLE void tellClosed(Navigator::Page page) { emit pageClosed(page); }

    // An uploaded song to make new songs like: the lyrics page takes it.
    Q_INVOKABLE void useReference(const QString &address, const QString &name) { emit referenceChosen(address, name); }

signals:
    void pageRequested(Navigator::Page page, const QVariantMap &properties);
    void backRequested();
    void pageClosed(Navigator::Page page);
    void referenceChosen(const QString &address, const QString &name);

private:
    void show(Page page, const QVariantMap &properties) { emit pageRequested(page, properties); }

    MakeEditor m_makeEditor;
    MakeKaraoke m_makeKaraoke;
};
