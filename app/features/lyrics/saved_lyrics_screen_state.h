#pragma once

#include "features/lyrics/project_screen_state.h"
#include "features/lyrics/saved_lyrics_model.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class AppPlayer;
class DownloadService;
class LyricsLibrary;
class ShareSheet;
class QJSEngine;
class QQmlEngine;

// "Proiectele mele": the saved projects that match the search, live with the library; deleting
// one with an undo, and the project page's state for one.
class SavedLyricsScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(SavedLyricsModel *projects READ projects CONSTANT)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(QString warning READ warning NOTIFY changed)
public:
    // `sheet`: where exported projects are shared.
    SavedLyricsScreenState(LyricsLibrary &library, AppPlayer &player, ShareSheet *sheet, QObject *parent = nullptr);
    static SavedLyricsScreenState *create(QQmlEngine *engine, QJSEngine *);

    // The title, a blank and the lyric, in lower case, hold the (lower-cased) search text.
    static bool matches(const SavedLyric &lyric, const QString &search);

    SavedLyricsModel *projects() { return &m_model; }
    QString search() const { return m_search; }
    // Keeps the text in lower case, not trimmed.
    void setSearch(const QString &text);
    QString warning() const;

    QCoro::Task<> removeProject(QString id);
    QCoro::Task<> restoreProject(QString id);

    // For the page; rows are those of `projects`.
    Q_INVOKABLE void remove(int row);
    Q_INVOKABLE void undo(const QString &id);
    // The project page's state, which that page deletes when it closes.
    Q_INVOKABLE ProjectScreenState *projectFor(int row);

signals:
    void changed();
    // A project left the list: the page offers "Anulează" for `id`.
    void deleted(const QString &id);

private:
    void rebuild();

    LyricsLibrary &m_library;
    AppPlayer &m_player;
    ShareSheet *m_sheet;
    SavedLyricsModel m_model;
    QString m_search;
    QHash<QString, SavedLyric> m_deleted;
};
