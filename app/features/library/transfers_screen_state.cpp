#include "features/library/transfers_screen_state.h"

#include "core/async.h"
#include "services/downloads/download_service.h"

TransfersScreenState::TransfersScreenState(DownloadService &service, QObject *parent)
    : QObject(parent), m_service(service)
{
    // The download manager tells of progress at most once a frame.
    connect(&m_service, &DownloadService::changed, this, &TransfersScreenState::sync);
    sync();
}

void TransfersScreenState::sync()
{
    m_cards.sync(m_service.tasks());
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
