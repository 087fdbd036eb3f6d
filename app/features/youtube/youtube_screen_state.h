#pragma once

#include "core/app_settings.h"
#include "features/youtube/link_card.h"
#include "features/youtube/playlist_run.h"
#include "features/youtube/youtube_search.h"
#include "services/youtube/youtube_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppPlayer;
class DownloadService;
class YtDlpUpdater;
class QJSEngine;
class QQmlEngine;

// The YouTube page: a video's audio from a link, a search, or a whole playlist, in M4A or MP3,
// with a preview in the application's player. A thin state over three parts, each with its own
// signals: the audio card, the search and the playlist run; the page keeps the fields, the mode,
// the format and the one error line.
class YoutubeScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Mode mode READ mode NOTIFY changed)
    Q_PROPERTY(QString linkText READ linkText WRITE setLinkText NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    Q_PROPERTY(QString format READ format NOTIFY changed)
    Q_PROPERTY(QString quality READ quality NOTIFY changed)
    Q_PROPERTY(QStringList qualities READ qualities CONSTANT)
    Q_PROPERTY(bool listBusy READ listBusy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // What one press can do about a failure yt-dlp reported, and what that does: read the
    // browser's cookies, or a newer yt-dlp; then the failed step again. Empty: nothing.
    Q_PROPERTY(QString errorAction READ errorAction NOTIFY changed)
    Q_PROPERTY(QString errorActionNote READ errorActionNote NOTIFY changed)
    Q_PROPERTY(bool errorActionBusy READ errorActionBusy NOTIFY changed)
    Q_PROPERTY(QString mainLabel READ mainLabel NOTIFY changed)
    Q_PROPERTY(QString mainGlyph READ mainGlyph NOTIFY changed)
    Q_PROPERTY(bool mainBusy READ mainBusy NOTIFY changed)
    Q_PROPERTY(bool mainEnabled READ mainEnabled NOTIFY changed)
    Q_PROPERTY(bool showEmpty READ showEmpty NOTIFY changed)
    Q_PROPERTY(LinkCard *card READ card CONSTANT)
    Q_PROPERTY(YoutubeSearch *songs READ songs CONSTANT)
    Q_PROPERTY(PlaylistRun *playlist READ playlist CONSTANT)
    Q_PROPERTY(QString downloadAllLabel READ downloadAllLabel NOTIFY changed)
public:
    enum Mode { Link, Search, List };
    Q_ENUM(Mode)

    YoutubeScreenState(DownloadService &downloads, VideoPlatformClientFactory clients, AppPlayer &player,
                       AppSettings &settings, YtDlpUpdater *updater = nullptr, QObject *parent = nullptr);
    // One per engine, made by the composition root with that engine's instances.
    static YoutubeScreenState *create(QQmlEngine *engine, QJSEngine *);

    Mode mode() const { return m_mode; }
    QString linkText() const { return m_linkText; }
    void setLinkText(const QString &text);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    QString format() const { return audioFormatName(m_format); }
    QString quality() const { return m_quality; }
    QStringList qualities() const { return AppSettings::qualities; }
    bool listBusy() const { return m_songs.busy() || m_readingList; }
    QString error() const { return m_error.value_or(QString()); }
    QString errorAction() const;
    QString errorActionNote() const;
    bool errorActionBusy() const { return m_errorActionBusy; }
    QString mainLabel() const;
    QString mainGlyph() const;
    bool mainBusy() const { return m_mode == Link ? m_card.resolving() : listBusy(); }
    bool mainEnabled() const { return !m_card.resolving() && !listBusy() && !m_playlist.downloading(); }
    bool showEmpty() const { return m_mode == Link && !m_card.hasAudio() && !m_error && !m_card.resolving(); }
    LinkCard *card() { return &m_card; }
    YoutubeSearch *songs() { return &m_songs; }
    PlaylistRun *playlist() { return &m_playlist; }
    QString downloadAllLabel() const;

    // The main button's work in each mode, and the playlist's run; each completes when its work
    // has ended, its failure on the error line.
    QCoro::Task<> findAudio();
    QCoro::Task<> findSongs();
    QCoro::Task<> readPlaylist();
    QCoro::Task<> savePlaylist();
    // The error's one-press action, then the failed step again.
    QCoro::Task<> retryWithErrorAction();

    // For the page: not awaited.
    Q_INVOKABLE void runMain();
    Q_INVOKABLE void search();
    Q_INVOKABLE void pickResult(int index);
    Q_INVOKABLE void save();
    Q_INVOKABLE void togglePreview();
    Q_INVOKABLE void downloadPlaylist();
    Q_INVOKABLE void takeErrorAction();
    Q_INVOKABLE void paste();
    // A link dropped on the window for this page: it fills the field as a paste does.
    Q_INVOKABLE void receiveLink(const QString &link);
    Q_INVOKABLE void chooseMode(YoutubeScreenState::Mode mode);
    Q_INVOKABLE void chooseFormat(const QString &format);
    Q_INVOKABLE void chooseQuality(const QString &quality);

signals:
    void changed();
    void snack(const QString &text);
    // The page should take the keyboard focus away from its fields.
    void dropFocus();
    // Text was pasted into the link field; its cursor goes to the end.
    void pasted();

private:
    void setError(std::optional<QString> error);
    void failWith(std::exception_ptr failure);
    void followSettings();

    AppSettings &m_settings;
    YtDlpUpdater *m_updater;
    enum class ErrorAction { none, cookies, update };
    ErrorAction m_errorAction = ErrorAction::none;
    bool m_errorActionBusy = false;
    bool m_updatedForThis = false; // a newer yt-dlp was tried for this text: not offered again
    YoutubeService m_service;
    LinkCard m_card;
    YoutubeSearch m_songs{m_service};
    PlaylistRun m_playlist;

    Mode m_mode = Link;
    QString m_linkText;
    QString m_searchText;
    AudioFormat m_format = AudioFormat::m4a;
    QString m_quality;
    bool m_readingList = false;
    std::optional<QString> m_error;
};
