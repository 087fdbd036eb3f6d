#pragma once

#include "core/cancel_signal.h"
#include "core/platform/audio_output.h"
#include "services/youtube/youtube_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppPlayer;
class DownloadService;

// The YouTube page's audio card: the video a link names or a result picked, listened to in the
// application's player, then saved into the Sonivra folder with its progress.
class LinkCard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the YouTube page's state")
    Q_PROPERTY(bool resolving READ resolving NOTIFY changed)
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
public:
    LinkCard(YoutubeService &service, DownloadService &downloads, AppPlayer &player, QObject *parent = nullptr);
    ~LinkCard() override;

    bool resolving() const { return m_resolving; }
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

    // The bit rate an MP3 is saved at, shown on the card.
    void setQuality(const QString &quality);
    // The audio `text` (a link or an ID) names, in `format`, instead of the card shown; fails as the
    // service does, and shows no card then.
    QCoro::Task<> resolve(QString text, AudioFormat format);
    // A result picked from a search or a list, without asking the platform first.
    void show(const YtSearchResult &picked, AudioFormat format);
    // No card, and with it no preview state (the player plays on).
    void drop();
    // Saves the card's audio; the outcome is told by snack or failed().
    QCoro::Task<> save();
    // Fetches and plays the preview, or stops fetching it, or pauses it.
    QCoro::Task<> togglePreview();
    void cancelPreview();

signals:
    void changed();
    void progressChanged();
    void snack(const QString &text);
    // Something the card started failed, in the user's words; cleared() when it starts another.
    void failed(const QString &message);
    void cleared();

private:
    void followPlayer(AudioOutput::State state);

    YoutubeService &m_service;
    DownloadService &m_downloads;
    AppPlayer &m_player;
    QString m_quality;
    bool m_resolving = false;
    std::optional<YtAudio> m_audio;
    int m_audioRecord = 0; // tells one audio record from the next, even with the same fields
    bool m_saving = false;
    double m_progress = 0.0;
    bool m_previewLoading = false;
    CancelSignal::Ptr m_previewSignal;
    std::optional<QString> m_previewPath;
    bool m_previewPlaying = false;
};
