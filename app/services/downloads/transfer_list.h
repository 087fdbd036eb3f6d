#pragma once

#include "core/preferences.h"
#include "core/write_chain.h"
#include "services/downloads/transfer_slot.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

// The download manager's persisted list: every transfer of the process, newest first, read once
// from the preferences store ("transfersV2") and written whole, one write at a time in call order.
class TransferList : public QObject {
    Q_OBJECT
public:
    // `store` outlives the list.
    explicit TransferList(PreferencesStore &store, QObject *parent = nullptr) : QObject(parent), m_store(store) {}

    QList<TransferHandle> &items() { return m_items; }
    const QList<TransferHandle> &items() const { return m_items; }

    // Reads the stored list once (again while it could not be read). Damaged text is kept under
    // "transfersRecovery"; unreadable elements are skipped. Completes with whether it read; fails
    // with "Lista descărcărilor nu a putut fi citită, …" while the stored list cannot be read or
    // its damaged text cannot be kept aside, and refuses every write meanwhile.
    QCoro::Task<bool> load();
    // A snapshot of the list taken now, written after every earlier write. Fails with "Nu pot
    // salva lista descărcărilor." when the store refuses it.
    QCoro::Task<> persist();

private:
    PreferencesStore &m_store;
    QList<TransferHandle> m_items;
    WriteChain m_chain;
    bool m_loaded = false;
    bool m_reading = false;
    bool m_unreadable = false;
};
