#pragma once

#include "core/one_shot.h"
#include "features/library/library_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppPlayer;
class DownloadService;
class FFmpegRunner;
class ShareSheet;
class SongLyrics;
class QJSEngine;
class QQmlEngine;

// The library page: what the download folder holds, newest first, filtered by kind and name,
// and what can be done with each file.
class LibraryScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(LibraryModel *files READ files CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    // -1: every kind; otherwise a MediaKind's number.
    Q_PROPERTY(int kindFilter READ kindFilter WRITE setKindFilter NOTIFY changed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
public:
    // `ffmpeg` converts a song sent as a reference.
    // `songs`: where a song's lyrics are looked up on request (none: the menu does not offer it).
    LibraryScreenState(DownloadService &downloads, AppPlayer &player, FFmpegRunner *ffmpeg, ShareSheet *sheet,
                       SongLyrics *songs = nullptr, QObject *parent = nullptr);
    // One per engine, made by the composition root with that engine's instances.
    static LibraryScreenState *create(QQmlEngine *engine, QJSEngine *);
    ~LibraryScreenState() override;

    static MediaKind kindOf(const QString &name);
    // The folder's files as the library lists them, newest first; throws when it cannot be read.
    static QList<MediaFile> listFolder(const QString &folder);

    LibraryModel *files() { return &m_model; }
    QList<MediaFile> allFiles() const { return m_files; }
    bool loading() const { return m_loading; }
    QString loadError() const { return m_loadError.value_or(QString()); }
    int kindFilter() const { return m_kindFilter ? int(*m_kindFilter) : -1; }
    void setKindFilter(int kind);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    bool isBusy(const QString &path) const { return m_model.isBusy(path); }

    // A folder with at least this many files is filtered off the UI thread: the rows follow a
    // keystroke a moment later instead of the keystroke waiting for them.
    qsizetype filterInBackgroundFrom = 5000;

    // The page's operations; each completes when its work has ended.
    QCoro::Task<> load();
    QCoro::Task<> openFile(MediaFile file);
    QCoro::Task<> runAction(QString action, MediaFile file);

    // For the page (and the home shell): not awaited. Rows are those of `files`.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void open(int row);
    Q_INVOKABLE void act(const QString &action, int row);
    // The answer to `confirmDelete`.
    Q_INVOKABLE void answerDelete(bool yes);
    // The menu's entries for a kind, in order: each {label, action}.
    Q_INVOKABLE QVariantList menuFor(const QString &kind) const;

signals:
    void changed();
    void snack(const QString &text);
    // The page asks "Ștergi fișierul?" about `name` and answers with answerDelete.
    void confirmDelete(const QString &name);
    // `source` is the file's address, safe for any name.
    void preview(const QString &source, const QString &name, bool video);
    void showText(const QString &title, const QString &text);
    // An uploaded audio reference for the lyrics page.
    void referenceReady(const QString &address, const QString &name);
    // A page for the file (the editor or the karaoke view); the page reloads when it closes.
    void openEditor(const QString &path, const QString &name, bool video);
    void openKaraoke(const QString &path, const QString &name);

private:
    // The rows again, for the files, the kind and the query as they are now; completes once shown.
    QCoro::Task<> rebuild();
    static QList<MediaFile> filtered(const QList<MediaFile> &files, std::optional<MediaKind> kind, const QString &needle);

    DownloadService &m_downloads;
    AppPlayer &m_player;
    FFmpegRunner *m_ffmpeg;
    ShareSheet *m_sheet;
    SongLyrics *m_songs;
    LibraryModel m_model;
    QList<MediaFile> m_files;
    bool m_loading = false;
    std::optional<QString> m_loadError;
    int m_loadNumber = 0;
    int m_filterNumber = 0;
    std::optional<MediaKind> m_kindFilter;
    QString m_query;
    OneShot<bool>::Ptr m_deleteAnswer;
};
