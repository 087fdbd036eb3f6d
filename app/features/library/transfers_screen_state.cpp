/*
 * Keeps the page's cards in step with the download service and passes the page's button presses,
 * which carry only a transfer's id, back to the service.
 */
#include "features/library/transfers_screen_state.h"

#include "core/async.h"
#include "services/downloads/download_service.h"

namespace {

// Gives a null pointer for an id the service does not list, which makes pause, resume and cancel
// do nothing.
Transfer::Ptr find(const DownloadService &service, const QString &id)
{
    for (const Transfer::Ptr &t : service.tasks())
        if (t->id == id)
            return t;
    return {};
}

} // namespace

TransfersScreenState::TransfersScreenState(DownloadService &service, QObject *parent)
    : QObject(parent), m_service(service)
{
    // The download manager tells of progress at most once a frame.
    connect(&m_service, &DownloadService::changed, this, &TransfersScreenState::sync);
    // Shows the transfers that were there before this object connected.
    sync();
}

void TransfersScreenState::sync()
{
    m_cards.sync(m_service.tasks());
}

void TransfersScreenState::pause(const QString &id)
{
    if (Transfer::Ptr t = find(m_service, id))
        m_service.pause(t);
}

void TransfersScreenState::resume(const QString &id)
{
    if (Transfer::Ptr t = find(m_service, id))
        Async::spawn(m_service.resume(t));
}

void TransfersScreenState::cancel(const QString &id)
{
    if (Transfer::Ptr t = find(m_service, id))
        Async::spawn(m_service.cancel(t));
}
