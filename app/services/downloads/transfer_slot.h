#pragma once

#include "core/cancel_signal.h"
#include "core/one_shot.h"
#include "services/downloads/transfer.h"

#include <memory>

// The live parts of the attempt running a transfer: never stored, never handed out.
struct TransferRun {
    CancelSignal::Ptr token; // while an attempt runs: its pause and cancel
    // The attempt has passed its last checkpoint and is putting the file in place: a pause or
    // cancel from here on would contradict the file that lands.
    bool finishing = false;
    // While the finished file is being tagged: a pause or cancel stops the tagging, and the file
    // lands untagged (its bytes are all there).
    CancelSignal::Ptr tagging;
    OneShot<SaveResult>::Ptr completion; // whoever asked for the save waits on it
};

// The download manager's own hold on one transfer: reading is free, every write of the record
// goes through write(), which retires the snapshot last given out and the stored text last made
// (the next ones are made anew): a list of thousands is encoded again only where it changed.
class TransferHandle {
public:
    explicit TransferHandle(Transfer record) : m_slot(std::make_shared<Slot>(Slot{std::move(record), {}, {}, {}, false})) {}

    const Transfer *operator->() const { return &m_slot->record; }
    const Transfer &operator*() const { return m_slot->record; }
    Transfer &write() const
    {
        m_slot->shown.reset();
        m_slot->stored = QString();
        m_slot->saved = false;
        return m_slot->record;
    }
    TransferRun &run() const { return m_slot->run; }

    // The record as it is now, shared with every caller until the next write.
    Transfer::Ptr snapshot() const
    {
        if (!m_slot->shown)
            m_slot->shown = std::make_shared<const Transfer>(m_slot->record);
        return m_slot->shown;
    }

    bool hasStoredText() const { return !m_slot->stored.isNull(); }
    // The record's stored text (Transfer::toJson) as it is now.
    const QString &storedText() const
    {
        if (m_slot->stored.isNull())
            m_slot->stored = m_slot->record.toJson();
        return m_slot->stored;
    }

    // Whether the store holds the record as it is now (kept by the list that writes it).
    bool isSaved() const { return m_slot->saved; }
    void setSaved(bool saved) const { m_slot->saved = saved; }

    bool operator==(const TransferHandle &other) const { return m_slot == other.m_slot; }

private:
    struct Slot {
        Transfer record;
        TransferRun run;
        Transfer::Ptr shown;
        QString stored; // null: not made since the last write
        bool saved;
    };
    std::shared_ptr<Slot> m_slot;
};
