#include "features/library/transfers_screen_state.h"

#include "core/async.h"
#include "services/downloads/download_service.h"

namespace {

Transfer::Ptr find(const DownloadService &service, const QString &id)
{
    for (const Transfer::Ptr &t : service.tasks())
        if (t->id == id)
            return t;
    return {};
}

} // namespace

TransfersScreenState::TransfersScreenState(QObject *parent) : TransfersScreenState(DownloadService::I(), parent) {}

TransfersScreenState::TransfersScreenState(DownloadService &service, QObject *parent)
    : QObject(parent), m_service(service)
{
    m_frame.setSingleShot(true);
    m_frame.setInterval(frame);
    connect(&m_frame, &QTimer::timeout, this, [this] {
        if (m_pending)
            sync();
    });
    connect(&m_service, &DownloadService::changed, this, &TransfersScreenState::serviceChanged);
    sync();
}

void TransfersScreenState::serviceChanged()
{
    // The first change after a quiet frame shows at once; a burst waits for the frame to end.
    if (m_frame.isActive())
        m_pending = true;
    else
        sync();
}

void TransfersScreenState::sync()
{
    m_pending = false;
    m_cards.sync(m_service.tasks());
    m_frame.start();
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
