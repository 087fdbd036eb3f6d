#pragma once

#include "features/lyrics/song_variants_model.h"
#include "services/lyrics/music_service.h"
#include "services/lyrics/saved_lyric.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class AppPlayer;
class DownloadService;
class LyricsLibrary;

// The lyrics page's song section: the lyric shown turned into sung songs, followed, stopped and
// resumed, its variants played and saved. Songs belong to the project they were made for: a job
// that ends after the page moved on, a resumed job and a regenerated one all add their songs to
// that project, never replacing the songs it has or their saved files.
class SongSectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the lyrics page's state")
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool pending READ pending NOTIFY stateChanged)
    Q_PROPERTY(QString status READ status NOTIFY stateChanged)
    Q_PROPERTY(QString referenceUrl READ referenceUrl WRITE setReferenceUrl NOTIFY referenceChanged)
    Q_PROPERTY(QString referenceLabel READ referenceLabel NOTIFY referenceChanged)
    Q_PROPERTY(SongVariantsModel *variants READ variants CONSTANT)
public:
    // What the section reads of the page it is part of; what it tells the page are its signals.
    struct Page {
        std::function<std::optional<QString>()> projectId; // the project shown, if any
        std::function<SavedLyric()> shownProject; // as the page has it, its own changes included
        std::function<bool()> hasResult;
        std::function<QString()> resultTitle;
        std::function<bool()> generating;
        std::function<QString()> genre;
        std::function<int()> requestCounter; // what runs for an older one is stale
        std::function<int()> raiseCounter; // the result is replaced: a newer one
    };
    SongSectionState(Page page, LyricsLibrary &library, AppPlayer &player, DownloadService *downloads,
                     std::unique_ptr<MusicService> music);
    ~SongSectionState() override;

    // "pop" for "Auto", else the genre.
    static QString styleFor(const QString &genre);

    bool busy() const { return m_busy; }
    bool pending() const { return m_pending; }
    QString status() const { return m_status; }
    QString referenceUrl() const { return m_referenceUrl; }
    void setReferenceUrl(const QString &url);
    QString referenceLabel() const { return m_referenceLabel; }
    SongVariantsModel *variants() { return &m_variants; }
    MusicService &music() { return *m_music; }
    QList<GeneratedSong> songList() const;
    QHash<QString, QString> savedPaths() const;

    // The project shown changed: its songs are listed. `keepUnsaved`: songs listed that the
    // project does not have yet (their write failed) stay listed.
    void showSongs(const QList<SongEntry> &songs, bool keepUnsaved);
    // Adds the songs to what the project shown has: they are written with it.
    void addTo(SavedLyric &project) const;

    QCoro::Task<> openPending();
    QCoro::Task<> createSong();
    QCoro::Task<> resumeSong();
    QCoro::Task<> dismissSong();
    QCoro::Task<> saveSong(SongVariantsModel::Variant song);
    void toggleSong(const SongVariantsModel::Variant &song);

    // For the page: not awaited.
    // An uploaded audio reference: its address and the name shown for it.
    Q_INVOKABLE void useReference(const QString &address, const QString &label);
    Q_INVOKABLE void clearReference();
    Q_INVOKABLE void create();
    Q_INVOKABLE void resume();
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void save(int index);
    Q_INVOKABLE void toggle(int index);

signals:
    void stateChanged();
    void referenceChanged();
    // For the page: its error line (none: cleared), a snack bar, a project to show (`stored`:
    // the library has it as it is given).
    void errorSaid(std::optional<QString> error);
    void snack(const QString &text);
    void projectFound(const SavedLyric &project, bool stored);

private:
    void setStatus(const QString &text);
    // Lists the songs when their project is the one shown.
    void list(const SavedLyric &project, const QList<GeneratedSong> &made);
    // Writes a finished job's songs into the project they were made for, whatever becomes of
    // the section meanwhile; the job stays pending when the project cannot take them.
    MusicService::Keep keeperFor(const SavedLyric &project);

    Page m_page;
    LyricsLibrary &m_library;
    AppPlayer &m_player;
    DownloadService *m_downloads;
    std::unique_ptr<MusicService> m_music;
    SongVariantsModel m_variants;
    QString m_referenceUrl;
    QString m_referenceLabel;
    bool m_busy = false;
    bool m_pending = false;
    QString m_status;
};
