#pragma once

#include "core/audio_format.h"
#include "services/youtube/youtube_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class DownloadService;

// The YouTube page's playlist: the list a link names, and its run, every video's audio saved into
// the Sonivra folder in turn, with its progress and a stop after the current one.
class PlaylistRun : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the YouTube page's state")
    Q_PROPERTY(bool loaded READ loaded NOTIFY listChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY listChanged)
    Q_PROPERTY(QStringList titles READ titles NOTIFY listChanged)
    Q_PROPERTY(QString more READ more NOTIFY listChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY runChanged)
    Q_PROPERTY(double progress READ progress NOTIFY runChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY runChanged)
    Q_PROPERTY(bool stopRequested READ stopRequested NOTIFY runChanged)
public:
    PlaylistRun(YoutubeService &service, DownloadService &downloads, QObject *parent = nullptr);

    bool loaded() const { return !m_videos.isEmpty(); }
    QString heading() const;
    QStringList titles() const; // the first 30
    QString more() const; // "… și încă N", or nothing
    bool downloading() const { return m_downloading; }
    double progress() const; // -1: not known
    QString progressText() const;
    bool stopRequested() const { return m_stopRequested; }
    int processed() const { return m_processed; }
    const QList<YtSearchResult> &videos() const { return m_videos; }

    // The list the link names, instead of the one shown; fails as the service does, and shows none then.
    QCoro::Task<> load(QString link);
    // Every video in turn, in this format; the outcome is told as a snack bar.
    QCoro::Task<> download(AudioFormat format, QString quality);
    Q_INVOKABLE void requestStop();

signals:
    void listChanged();
    void runChanged();
    void snack(const QString &text);

private:
    YoutubeService &m_service;
    DownloadService &m_downloads;
    std::optional<QString> m_title;
    QList<YtSearchResult> m_videos;
    bool m_downloading = false;
    bool m_stopRequested = false;
    int m_processed = 0;
};
