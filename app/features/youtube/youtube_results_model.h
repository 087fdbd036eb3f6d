#pragma once

#include "services/youtube/youtube_service.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The search results the YouTube page shows: title, the line under it (author • duration),
// thumbnail and link. Only a new search changes them, so the tiles (and their pictures) stay
// while anything else on the page moves.
class YoutubeResultsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the YouTube page's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { title = Qt::UserRole + 1, line, thumbnail, url };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : count(); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_results.size()); }

    void reset(QList<YtSearchResult> results);
    const QList<YtSearchResult> &results() const { return m_results; }
    // The line under a title: the author, then " • " and the duration when there is one.
    static QString lineOf(const YtSearchResult &r);

signals:
    void countChanged();

private:
    QList<YtSearchResult> m_results;
};
