/*
 * Serves a list of search results to QML views: roleNames names the roles, data answers them row
 * by row, and reset swaps the whole list at once.
 */
#include "features/youtube/youtube_results_model.h"

#include "core/time_text.h"

QString YoutubeResultsModel::lineOf(const YtSearchResult &r)
{
    QString line = r.author;
    if (r.duration)
        line += QStringLiteral(" • ") + durationText(*r.duration);
    return line;
}

QVariant YoutubeResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_results.size())
        return {};
    const YtSearchResult &r = m_results.at(index.row());
    switch (role) {
    case title: return r.title;
    case line: return lineOf(r);
    case thumbnail: return r.thumbnail;
    case url: return r.url;
    }
    return {};
}

QHash<int, QByteArray> YoutubeResultsModel::roleNames() const
{
    return {{title, "title"}, {line, "line"}, {thumbnail, "thumbnail"}, {url, "url"}};
}

void YoutubeResultsModel::reset(QList<YtSearchResult> results)
{
    // Compared after the swap, so replacing 20 results with 20 others resets the rows without
    // emitting countChanged.
    const int before = count();
    beginResetModel();
    m_results = std::move(results);
    endResetModel();
    if (count() != before)
        emit countChanged();
}
