#pragma once

#include "core/one_shot.h"
#include "core/preferences.h"
#include "services/downloads/transfer_slot.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

// The download manager's persisted list: every transfer of the process, newest first, read once
// from the preferences store ("transfersV2") and written whole, one write at a time. Writes asked
// for while one is in flight become one, of the list as it is when it starts.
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
    // Completes once a write that holds the list as it is now has ended: the one starting now, or,
    // while one is in flight, the next one. Fails with "Nu pot salva lista descărcărilor." when
    // the store refuses that write.
    QCoro::Task<> persist();

private:
    QCoro::Task<bool> readStored();
    QCoro::Task<> writeWhilePending();

    PreferencesStore &m_store;
    OneShot<bool>::Ptr m_next; // the callers of the write not started yet
    bool m_writing = false;
    QList<TransferHandle> m_items;
    bool m_loaded = false;
    OneShot<bool>::Ptr m_loading; // the read in flight, which every caller meanwhile waits for
    bool m_unreadable = false;
};
