#pragma once

#include "services/downloads/transfer.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The transfers page's cards, newest first. A sync signals only the rows that changed, so the
// page keeps its cards (and the keyboard focus on their buttons) while bytes arrive.
class TransfersModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the transfers page's state")
public:
    enum Role { transferId = Qt::UserRole + 1, name, status, active, progress, canPause, canResume, canCancel, canRemove };
    Q_ENUM(Role)

    struct Card {
        QString transferId;
        QString name;
        QString status;
        bool active = false;
        double progress = 0; // 0–1, or -1 for a bar that moves without a value
        bool canPause = false, canResume = false, canCancel = false, canRemove = false;
        bool operator==(const Card &) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_cards.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Brings the rows in line with the list: new transfers come in at the front (the list only
    // grows there); other rows signal a change only when what they show changed.
    void sync(const QList<Transfer::Ptr> &transfers);

    static Card cardOf(const Transfer &t);

private:
    QList<Card> m_cards;
};
