#include "features/library/transfers_screen_state.h"

#include "core/async.h"
#include "services/downloads/download_service.h"

#include <cmath>

namespace {

QString stateLabel(TransferState state)
{
    switch (state) {
    case TransferState::queued: return QStringLiteral("În așteptare");
    case TransferState::preparing: return QStringLiteral("Pregătesc");
    case TransferState::downloading: return QStringLiteral("Descarc");
    case TransferState::converting: return QStringLiteral("Convertesc pe dispozitiv");
    case TransferState::paused: return QStringLiteral("În pauză");
    case TransferState::failed: return QStringLiteral("Eșuat");
    case TransferState::cancelled: return QStringLiteral("Anulat");
    case TransferState::done: return QStringLiteral("Salvat");
    }
    return {};
}

bool isActive(TransferState state)
{
    return state == TransferState::queued || state == TransferState::preparing ||
           state == TransferState::downloading || state == TransferState::converting;
}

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
    connect(&m_service, &DownloadService::changed, this, &TransfersScreenState::rebuild);
    rebuild();
}

void TransfersScreenState::rebuild()
{
    QVariantList cards;
    for (const Transfer::Ptr &t : m_service.tasks()) {
        const bool active = isActive(t->state);
        const double progress = t->progress;
        cards.append(QVariantMap{
            {QStringLiteral("id"), t->id},
            {QStringLiteral("name"), t->name},
            {QStringLiteral("status"), t->error ? *t->error : stateLabel(t->state)},
            {QStringLiteral("active"), active},
            {QStringLiteral("progress"), std::isnan(progress) || progress < 0 ? -1.0 : std::clamp(progress, 0.0, 1.0)},
            {QStringLiteral("canPause"), active},
            {QStringLiteral("canResume"), !active && t->state != TransferState::done},
            {QStringLiteral("canCancel"), t->state != TransferState::done && t->state != TransferState::cancelled},
        });
    }
    m_cards = cards;
    emit cardsChanged();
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
