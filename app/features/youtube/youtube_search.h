#pragma once

#include "features/youtube/youtube_results_model.h"
#include "services/youtube/youtube_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The YouTube page's search: the videos found for a text, kept while the page shows other modes.
class YoutubeSearch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the YouTube page's state")
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // Each result: title, line (author, and " • " and the duration when known), thumbnail, url.
    Q_PROPERTY(YoutubeResultsModel *results READ results CONSTANT)
public:
    explicit YoutubeSearch(YoutubeService &service, QObject *parent = nullptr) : QObject(parent), m_service(service) {}

    bool busy() const { return m_busy; }
    YoutubeResultsModel *results() { return &m_results; }
    std::optional<YtSearchResult> at(int index) const;

    // The videos found for `text`, instead of those shown; fails as the service does, and shows
    // none then.
    QCoro::Task<> search(QString text);

signals:
    void changed();

private:
    YoutubeService &m_service;
    YoutubeResultsModel m_results;
    bool m_busy = false;
};
