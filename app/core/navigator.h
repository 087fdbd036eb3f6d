#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

// Where a page asks for another page: the composition root makes the state that page works on,
// so no page includes another's. The page's QML opens what it is handed; a reference chosen on one
// page is told to whoever shows the lyrics page.
class Navigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using MakeEditor = std::function<QObject *(const QString &path, const QString &name, bool video)>;
    using MakeKaraoke = std::function<QObject *(const QString &path, const QString &name)>;
    // Not default-constructible: QML would make one by that constructor rather than by create().
    Navigator(MakeEditor makeEditor, MakeKaraoke makeKaraoke)
        : m_makeEditor(std::move(makeEditor)), m_makeKaraoke(std::move(makeKaraoke))
    {
    }
    // One per engine, made by the composition root with that engine's instances.
    static Navigator *create(QQmlEngine *engine, QJSEngine *);

    // The editor's state for a file, opening it; it deletes itself once its page has closed.
    Q_INVOKABLE QObject *editorFor(const QString &path, const QString &name, bool video) const
    {
        return m_makeEditor(path, name, video);
    }
    // The karaoke's state for a song, starting it; it deletes itself once its page has closed.
    Q_INVOKABLE QObject *karaokeFor(const QString &path, const QString &name) const
    {
        return m_makeKaraoke(path, name);
    }
    // An uploaded song to make new songs like: the lyrics page takes it.
    Q_INVOKABLE void useReference(const QString &address, const QString &name) { emit referenceChosen(address, name); }

signals:
    void referenceChosen(const QString &address, const QString &name);

private:
    MakeEditor m_makeEditor;
    MakeKaraoke m_makeKaraoke;
};
