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
    using QObject::QObject;
    // One per engine, made by the composition root with that engine's instances.
    static Navigator *create(QQmlEngine *engine, QJSEngine *);

    // The editor's state for a file, opening it; it deletes itself once its page has closed.
    Q_INVOKABLE QObject *editorFor(const QString &path, const QString &name, bool video) const
    {
        return makeEditor ? makeEditor(path, name, video) : nullptr;
    }
    // The karaoke's state for a song, starting it; it deletes itself once its page has closed.
    Q_INVOKABLE QObject *karaokeFor(const QString &path, const QString &name) const
    {
        return makeKaraoke ? makeKaraoke(path, name) : nullptr;
    }
    // An uploaded song to make new songs like: the lyrics page takes it.
    Q_INVOKABLE void useReference(const QString &address, const QString &name) { emit referenceChosen(address, name); }

    std::function<QObject *(const QString &path, const QString &name, bool video)> makeEditor;
    std::function<QObject *(const QString &path, const QString &name)> makeKaraoke;

signals:
    void referenceChosen(const QString &address, const QString &name);
};
