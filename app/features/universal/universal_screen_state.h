#pragma once

#include "controls/save_run.h"
#include "services/tiktok/tiktok_service.h"
#include "services/universal/universal_service.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

class DownloadService;
class FFmpegRunner;
class QJSEngine;
class QQmlEngine;

// The Universal page: a link from any site analysed by the backend (TikTok links by the TikTok
// service), then its video as MP4 or its audio as MP3 saved into the download folder. When the
// backend cannot analyse or save a link, the local yt-dlp is the second road (unless the user
// turned it off). Links shared into the application land in its field.
class AppSettings;
class IncomingShare;

class UniversalScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString linkText READ linkText WRITE setLinkText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool hasInfo READ hasInfo NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString uploader READ uploader NOTIFY changed)
    Q_PROPERTY(QString thumbnail READ thumbnail NOTIFY changed)
    Q_PROPERTY(QString road READ road NOTIFY changed)
    // Said on the card when the video a save through yt-dlp takes is not H.264 with AAC.
    Q_PROPERTY(QString formatNote READ formatNote NOTIFY changed)
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
    Q_PROPERTY(bool showEmpty READ showEmpty NOTIFY changed)
public:
    // `share`: where links shared from other programs arrive; `settings`: whether yt-dlp is the
    // second road (none: it is).
    UniversalScreenState(DownloadService &downloads, IncomingShare &share, ApiClient &api, FFmpegRunner *ffmpeg, AppSettings *settings = nullptr,
                         TiktokService::Limits limits = TiktokService::Limits(), QObject *parent = nullptr);
    // One per engine, made by the composition root with that engine's instances.
    static UniversalScreenState *create(QQmlEngine *engine, QJSEngine *);
    ~UniversalScreenState() override;

    QString linkText() const { return m_linkText; }
    // An edit of the field: the info card goes (the error stays).
    void setLinkText(const QString &text);
    bool busy() const { return m_busy; }
    QString error() const { return m_error.value_or(QString()); }
    bool hasInfo() const { return m_info.has_value(); }
    std::optional<UniversalInfo> info() const { return m_info; }
    bool hasTiktokResult() const { return m_tiktok.has_value(); }
    QString title() const { return m_info ? m_info->title.value_or(QStringLiteral("Media")) : QString(); }
    QString uploader() const { return m_info ? m_info->uploader.value_or(QString()) : QString(); }
    QString thumbnail() const { return m_info ? m_info->thumbnail.value_or(QString()) : QString(); }
    // Which road the card's link takes, in one short line.
    enum class Road { backend, tiktok, ytDlp };
    Road roadTaken() const { return m_road; }
    QString formatNote() const;
    QString road() const;
    bool downloading() const { return m_save.running(); }
    double progress() const { return m_save.progress(); }
    QString progressText() const;
    bool showEmpty() const { return !m_info && !m_error && !m_busy; }

    static bool isTiktokLink(const QString &text) { return TiktokService::isPlatformHost(text); }
    // A plain-http link as it is asked for: over HTTPS (its port 80 with it); any other text as it is.
    static QString securedLink(const QString &link);

    // The page's operations; each completes when its work has ended.
    QCoro::Task<> analyzeLink();
    QCoro::Task<> saveAs(QString type);
    void takeShared();

    // For the page: not awaited.
    Q_INVOKABLE void analyze();
    Q_INVOKABLE void download(const QString &type);
    Q_INVOKABLE void paste();
    // A link dropped on the window for this page: it fills the field as a paste does.
    Q_INVOKABLE void receiveLink(const QString &link);

signals:
    void changed();
    void progressChanged();
    void snack(const QString &text);
    void dropFocus();
    // The field's text was set from outside (paste, a shared link); its cursor goes to the end.
    void pasted();

private:
    void dropInfo();
    bool secondRoadOpen(const QString &link) const;
    // yt-dlp's card for `link` when it knows the link; false (nothing changed) when not.
    QCoro::Task<bool> takeSecondRoad(QString link);

    DownloadService &m_downloads;
    IncomingShare &m_share;
    AppSettings *m_settings;
    UniversalService m_service;
    TiktokService m_tiktokService;
    QString m_linkText;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<UniversalInfo> m_info;
    std::optional<TiktokResult> m_tiktok;
    Road m_road = Road::backend;
    bool m_playsEverywhere = true; // the second road's video, as yt-dlp described it
    SaveRun m_save;
    QMetaObject::Connection m_sharedConnection;
};
