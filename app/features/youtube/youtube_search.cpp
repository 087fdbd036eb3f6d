/*
 * Runs one search at a time for the page and keeps what it found in a model, from which at() picks
 * a row.
 */
#include "features/youtube/youtube_search.h"

#include <QPointer>

std::optional<YtSearchResult> YoutubeSearch::at(int index) const
{
    if (index < 0 || index >= m_results.count())
        return std::nullopt;
    return m_results.results().at(index);
}

QCoro::Task<> YoutubeSearch::search(QString text)
{
    if (m_busy)
        co_return;
    m_busy = true;
    m_results.reset({});
    emit changed();
    QPointer self(this);
    std::exception_ptr failure;
    std::optional<QList<YtSearchResult>> found;
    try {
        found = co_await m_service.search(text);
    } catch (...) {
        failure = std::current_exception();
    }
    // The object may be gone after the await; nothing of it may be touched first.
    if (!self)
        co_return;
    if (found)
        m_results.reset(*found);
    m_busy = false;
    emit changed();
    if (failure)
        std::rethrow_exception(failure);
}
