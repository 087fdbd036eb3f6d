/*
 * Turns the download manager's transfers into cards for a Qt list view. sync() matches the
 * incoming list against the stored cards by id and reports removals, then insertions, then changed
 * rows, resetting the model if the two do not line up. cardOf() maps a transfer's state to a label
 * and button flags, and data() serves the stored copies.
 */
#include "features/library/transfers_model.h"

#include <QSet>

#include <cmath>

namespace {

QString stateLabel(TransferState state)
{
    switch (state) {
    case TransferState::queued: return TransfersModel::tr("În așteptare");
    case TransferState::preparing: return TransfersModel::tr("Pregătesc");
    case TransferState::downloading: return TransfersModel::tr("Descarc");
    case TransferState::converting: return TransfersModel::tr("Convertesc pe dispozitiv");
    case TransferState::paused: return TransfersModel::tr("În pauză");
    case TransferState::failed: return TransfersModel::tr("Eșuat");
    case TransferState::cancelled: return TransfersModel::tr("Anulat");
    case TransferState::done: return TransfersModel::tr("Salvat");
    }
    return {};
}

// Waiting or under way; cardOf() offers pause for these and resume for the others, except done.
bool isActive(TransferState state)
{
    return state == TransferState::queued || state == TransferState::preparing || state == TransferState::downloading
        || state == TransferState::converting;
}

} // namespace

TransfersModel::Card TransfersModel::cardOf(const Transfer &t)
{
    const bool active = isActive(t.state);
    const double progress = t.progress;
    // NaN or a negative progress becomes -1, and 1.2 becomes 1. NaN must not reach the card: it is
    // unequal to itself, so the comparison in sync() would report that row as changed every time.
    return Card{
        .transferId = t.id,
        .name = t.name,
        .status = t.error ? *t.error : stateLabel(t.state),
        .active = active,
        .progress = std::isnan(progress) || progress < 0 ? -1.0 : std::clamp(progress, 0.0, 1.0),
        .canPause = active,
        .canResume = !active && t.state != TransferState::done,
        .canCancel = t.state != TransferState::done && t.state != TransferState::cancelled,
        .canRemove = t.state == TransferState::done || t.state == TransferState::failed || t.state == TransferState::cancelled,
    };
}

QVariant TransfersModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_cards.size())
        return {};
    const Card &c = m_cards.at(index.row());
    switch (role) {
    case transferId: return c.transferId;
    case name: return c.name;
    case status: return c.status;
    case active: return c.active;
    case progress: return c.progress;
    case canPause: return c.canPause;
    case canResume: return c.canResume;
    case canCancel: return c.canCancel;
    case canRemove: return c.canRemove;
    }
    return {};
}

QHash<int, QByteArray> TransfersModel::roleNames() const
{
    return {{transferId, "transferId"}, {name, "name"},           {status, "status"},       {active, "active"},
            {progress, "progress"},     {canPause, "canPause"},   {canResume, "canResume"}, {canCancel, "canCancel"},
            {canRemove, "canRemove"}};
}

void TransfersModel::sync(const QList<Transfer::Ptr> &transfers)
{
    // Cards whose transfer left the list go first, each run of them in one step; the others keep
    // their rows (and the keyboard its card).
    QSet<QString> present;
    for (const Transfer::Ptr &t : transfers)
        present.insert(t->id);
    // Goes from the end so that a removal does not shift the rows still to visit. With A, x, y, B
    // and both x and y gone, the run stretches from row 2 down to 1 and leaves at once.
    for (qsizetype row = m_cards.size() - 1; row >= 0; --row) {
        if (present.contains(m_cards.at(row).transferId))
            continue;
        const qsizetype last = row;
        while (row > 0 && !present.contains(m_cards.at(row - 1).transferId))
            --row;
        beginRemoveRows({}, int(row), int(last));
        m_cards.remove(row, last - row + 1);
        endRemoveRows();
    }
    // Cards B, A against transfers D, C, B, A give 2, and the transfer at 2 must be B, the first
    // card. With no cards left there is nothing to compare.
    const qsizetype added = transfers.size() - m_cards.size();
    if (added < 0 || (added < transfers.size() && transfers.at(added)->id != m_cards.value(0).transferId)) {
        // Not the shape the download manager keeps (it never removes): start over.
        beginResetModel();
        m_cards.clear();
        for (const Transfer::Ptr &t : transfers)
            m_cards.append(cardOf(*t));
        endResetModel();
        return;
    }
    if (added > 0) {
        beginInsertRows({}, 0, int(added) - 1);
        QList<Card> fresh;
        for (qsizetype i = 0; i < added; ++i)
            fresh.append(cardOf(*transfers.at(i)));
        m_cards = fresh + m_cards;
        endInsertRows();
    }
    // Rows before this were just built. Naming no roles in dataChanged makes the view read them
    // all again.
    for (qsizetype row = added; row < transfers.size(); ++row) {
        Card card = cardOf(*transfers.at(row));
        if (card == m_cards.at(row))
            continue;
        m_cards[row] = std::move(card);
        emit dataChanged(index(int(row)), index(int(row)));
    }
}
