#pragma once

#include "core/app_settings.h"
#include "core/cancel_signal.h"
#include "core/platform/audio_output.h"
#include "features/youtube/playlist_run.h"
#include "features/youtube/youtube_results_model.h"
#include "services/youtube/youtube_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

class AppPlayer;
class DownloadService;
class YtDlpUpdater;
class QJSEngine;
class QQmlEngine;

// The YouTube page: a video's audio from a link, a search, or a whole playlist, in M4A or MP3,
// with a preview in the application's player.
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
    Q_PROPERTY(bool resolving READ resolving NOTIFY changed)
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
    // Each result: title, line (author, and " • " and the duration when known), thumbnail, url.
    Q_PROPERTY(YoutubeResultsModel *results READ results CONSTANT)
    // The audio card.
    Q_PROPERTY(bool hasAudio READ hasAudio NOTIFY changed)
    Q_PROPERTY(QString audioTitle READ audioTitle NOTIFY changed)
    Q_PROPERTY(QString audioThumbnail READ audioThumbnail NOTIFY changed)
    Q_PROPERTY(QString audioInfo READ audioInfo NOTIFY changed)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    // Its own signal, once per percent: a save reports every chunk it writes.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
    Q_PROPERTY(bool previewLoading READ previewLoading NOTIFY changed)
    Q_PROPERTY(bool previewPlaying READ previewPlaying NOTIFY changed)
    // The playlist card: the list and its run.
    Q_PROPERTY(PlaylistRun *playlist READ playlist CONSTANT)
    Q_PROPERTY(QString downloadAllLabel READ downloadAllLabel NOTIFY changed)
public:
    enum Mode { Link, Search, List };
    Q_ENUM(Mode)

    YoutubeScreenState(DownloadService &downloads, VideoPlatformClientFactory clients, AppPlayer &player,
                       AppSettings &settings, YtDlpUpdater *updater = nullptr, QObject *parent = nullptr);
    // One per engine, made by the composition root with that engine's instances.
    static YoutubeScreenState *create(QQmlEngine *engine, QJSEngine *);
    ~YoutubeScreenState() override;

    Mode mode() const { return m_mode; }
    QString linkText() const { return m_linkText; }
    void setLinkText(const QString &text);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    QString format() const { return audioFormatName(m_format); }
    QString quality() const { return m_quality; }
    QStringList qualities() const { return AppSettings::qualities; }
    bool resolving() const { return m_resolving; }
    bool listBusy() const { return m_listBusy; }
    QString error() const { return m_error.value_or(QString()); }
    QString mainLabel() const;
    QString mainGlyph() const;
    bool mainBusy() const;
    bool mainEnabled() const { return !m_resolving && !m_listBusy && !m_playlist.downloading(); }
    bool showEmpty() const { return m_mode == Link && !m_audio && !m_error && !m_resolving; }
    YoutubeResultsModel *results() { return &m_results; }
    bool hasAudio() const { return m_audio.has_value(); }
    std::optional<YtAudio> audio() const { return m_audio; }
    QString audioTitle() const { return m_audio ? m_audio->title : QString(); }
    QString audioThumbnail() const { return m_audio ? m_audio->thumbnail : QString(); }
    QString audioInfo() const;
    QString saveLabel() const;
    bool saving() const { return m_saving; }
    double progress() const { return m_progress; }
    QString progressText() const;
    bool previewLoading() const { return m_previewLoading; }
    bool previewPlaying() const { return m_previewPlaying; }
    std::optional<QString> previewPath() const { return m_previewPath; }
    PlaylistRun *playlist() { return &m_playlist; }
    QString downloadAllLabel() const;

    // The page's operations; each completes when its work has ended.
    QCoro::Task<> _resolve();
    QCoro::Task<> _search();
    QCoro::Task<> _loadPlaylist();
    void _pickResult(int index);
    QCoro::Task<> _save();
    QCoro::Task<> _downloadPlaylist();
    QCoro::Task<> _togglePreview();
    void _cancelPreview();
    void _paste();
    void _settingsChanged();

    // For the page: not awaited.
    Q_INVOKABLE void runMain();
    Q_INVOKABLE void takeErrorAction();
    QString errorAction() const;
    QString errorActionNote() const;
    bool errorActionBusy() const { return m_errorActionBusy; }
    QCoro::Task<> _takeErrorAction();
    Q_INVOKABLE void search();
    Q_INVOKABLE void pickResult(int index) { _pickResult(index); }
    Q_INVOKABLE void save();
    Q_INVOKABLE void downloadPlaylist();
    Q_INVOKABLE void togglePreview();
    Q_INVOKABLE void paste() { _paste(); }
    // A link dropped on the window for this page: it fills the field as a paste does.
    Q_INVOKABLE void receiveLink(const QString &link);
    Q_INVOKABLE void chooseMode(YoutubeScreenState::Mode mode);
    Q_INVOKABLE void chooseFormat(const QString &format);
    Q_INVOKABLE void chooseQuality(const QString &quality);

signals:
    void changed();
    // The save's progress has its own signal: rebuilding the page on every step would reload
    // every thumbnail.
    void progressChanged();
    void snack(const QString &text);
    // The page should take the keyboard focus away from its fields.
    void dropFocus();
    // Text was pasted into the link field; its cursor goes to the end.
    void pasted();

private:
    void setError(std::optional<QString> error);
    // The audio card goes, and with it the preview's state (the player plays on).
    void dropAudio();
    void failWith(std::exception_ptr failure);
    void followPlayer(AudioOutput::State state);

    DownloadService &m_downloads;
    AppPlayer &m_player;
    AppSettings &m_settings;
    YtDlpUpdater *m_updater;
    enum class ErrorAction { none, cookies, update };
    ErrorAction m_errorAction = ErrorAction::none;
    bool m_errorActionBusy = false;
    bool m_updatedForThis = false; // a newer yt-dlp was tried for this text: not offered again
    YoutubeService m_service;
    PlaylistRun m_playlist{m_service, m_downloads};

    Mode m_mode = Link;
    QString m_linkText;
    QString m_searchText;
    AudioFormat m_format = AudioFormat::m4a;
    QString m_quality;
    bool m_resolving = false;
    bool m_listBusy = false;
    std::optional<QString> m_error;
    std::optional<YtAudio> m_audio;
    int m_audioRecord = 0; // tells one audio record from the next, even with the same fields
    bool m_saving = false;
    double m_progress = 0.0;
    YoutubeResultsModel m_results;

    bool m_previewLoading = false;
    CancelSignal::Ptr m_previewSignal;
    std::optional<QString> m_previewPath;
    bool m_previewPlaying = false;
};
