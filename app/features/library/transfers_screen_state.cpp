/*
 * Feeds the transfers page from the download service and passes the page's buttons back to it.
 * Each change signal syncs the cards, then works out whether an ended transfer is left to clear.
 * The button methods leave the cards alone; those move when the service next signals.
 */
#include "features/library/transfers_screen_state.h"

#include "core/async.h"
#include "services/downloads/download_service.h"

#include <algorithm>

TransfersScreenState::TransfersScreenState(DownloadService &service, QObject *parent)
    : QObject(parent), m_service(service)
{
    // The download manager tells of progress at most once a frame.
    connect(&m_service, &DownloadService::changed, this, &TransfersScreenState::sync);
    sync();
}

void TransfersScreenState::sync()
{
    const QList<Transfer::Ptr> all = m_service.tasks();
    m_cards.sync(all);
    const bool any = std::any_of(all.cbegin(), all.cend(), [](const Transfer::Ptr &t) { return DownloadService::removable(t->state); });
    if (any != m_anyEnded) {
        m_anyEnded = any;
        emit anyEndedChanged();
    }
}

void TransfersScreenState::removeFromList(const QString &id)
{
    // The lambda takes its values as parameters, which live in the coroutine's frame; captures
    // would go with the temporary lambda while the removal may still be running.
    Async::spawn([](DownloadService &service, QString which) -> QCoro::Task<> {
        QStringList ids{which};
        co_await service.remove(std::move(ids));
    }(m_service, id));
}

void TransfersScreenState::clearList()
{
    Async::spawn([](DownloadService &service) -> QCoro::Task<> { co_await service.removeAllEnded(); }(m_service));
}

void TransfersScreenState::pause(const QString &id)
{
    m_service.pause(id);
}

void TransfersScreenState::resume(const QString &id)
{
    Async::spawn(m_service.resume(id));
}

void TransfersScreenState::cancel(const QString &id)
{
    Async::spawn(m_service.cancel(id));
}
