#pragma once

#include "core/one_shot.h"
#include "core/preferences.h"
#include "services/downloads/transfer_slot.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>

// The download manager's persisted list: every transfer of the process, newest first, read once
// from the preferences store and written one write at a time. Writes asked for while one is in
// flight become one, of the list as it is when it starts.
//
// The whole list is "transfersV2", one JSON array (what every version reads). A long list is not
// written whole for each change: a write holds only the records that changed since the last one
// and the ids that left, under "transfersV2Changes-1", "-2", … in order; once they add up to half
// the whole list (or many of them stand) the whole list is written again and they go, in one
// transaction. Reading is the whole list with them applied in order.
class TransferList : public QObject {
    Q_OBJECT
public:
    // `store` outlives the list.
    explicit TransferList(PreferencesStore &store, QObject *parent = nullptr) : QObject(parent), m_store(store) {}
    // A list that wrote changes writes itself whole on its way out.
    ~TransferList() override;
    // As the process ends: the list as it is now written whole, the changes standing gone, so an
    // earlier version reads it complete and nothing waiting behind a write in flight is lost.
    // Reaches the store at once; its outcome is not waited for; no write follows it.
    void writeWholeNow();

    QList<TransferHandle> &items() { return m_items; }
    const QList<TransferHandle> &items() const { return m_items; }

    // Reads the stored list once (again while it could not be read); a call during the read
    // waits for it. Damaged text is kept under "transfersRecovery"; unreadable elements are
    // skipped. Completes with whether it read; fails with "Lista descărcărilor nu a putut fi
    // citită, …" while the stored list cannot be read or its damaged text cannot be kept aside,
    // and refuses every write meanwhile.
    QCoro::Task<bool> load();
    // Completes once a write that holds the list as it is now has ended: the one starting now, or,
    // while one is in flight, the next one. Fails with "Nu pot salva lista descărcărilor." when
    // the store refuses that write.
    QCoro::Task<> persist();

    // A whole list up to this long (in characters) is always written whole.
    qsizetype wholeUpTo = 64 * 1024;
    // Written whole again once this many changes stand.
    int maxChanges = 256;

private:
    struct Write;
    QCoro::Task<bool> readStored();
    QCoro::Task<> readChanges(QPointer<TransferList> self);
    QCoro::Task<> writeWhilePending();
    Write nextWrite();

    PreferencesStore &m_store;
    OneShot<bool>::Ptr m_next; // the callers of the write not started yet
    bool m_writing = false;
    QList<TransferHandle> m_items;
    bool m_loaded = false;
    OneShot<bool>::Ptr m_loading; // the read in flight, which every caller meanwhile waits for
    bool m_unreadable = false;

    // What the store holds: the ids of its records, the whole list's length, the changes after it.
    QSet<QString> m_storedIds;
    qsizetype m_wholeChars = 0;
    qsizetype m_changeChars = 0;
    int m_changes = 0;
    bool m_wholeNext = true; // the next write is whole: nothing written yet, or a write failed
    bool m_wroteChanges = false;
    bool m_closed = false; // written whole as the process ends: no write after that one
};
