#pragma once

#include "core/one_shot.h"
#include "core/preferences.h"
#include "core/write_chain.h"
#include "services/lyrics/saved_lyric.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <functional>
#include <optional>

// The saved lyric projects, newest first, and their one owner: every page reads them here and
// changes them through here. Read once from the preferences store ("savedLyrics") and written
// whole after every change, one write at a time in call order (changes that pile up behind a
// write go in the next one together), encoded off the UI thread; the text it replaces becomes
// the backup in the same transaction. Damaged records are skipped and
// never lost: the text they came in is kept under a recovery key, and the backup of the last good
// list is not replaced while the warning stands.
//
// A change is a function, applied to the list as it is when its turn to be written comes: two
// pages changing one project compose instead of the later one writing back an old copy. The list
// shown is the stored list with the changes still being written applied on top, so a failed
// write takes back its own change and nothing else.
class LyricsLibrary : public QObject {
    Q_OBJECT
public:
    static LyricsLibrary &I();
    // The list and its backup are kept in `store`, which outlives the library.
    explicit LyricsLibrary(PreferencesStore &store, QObject *parent = nullptr) : QObject(parent), m_store(store) {}

    using Edit = std::function<void(SavedLyric &)>;

    static QString damagedWarning();

    QCoro::Task<> load();
    // A copy: later changes do not alter it.
    QList<SavedLyric> items() const { return m_items; }
    std::optional<SavedLyric> find(const QString &id) const;
    std::optional<QString> loadWarning() const { return m_damaged ? std::optional(damagedWarning()) : std::nullopt; }

    // Applies `edit` to the project with this id; when there is none (never saved, or deleted
    // meanwhile), to `absent`, which then goes first. `edit` may run more than once (again after
    // an earlier change failed), so it must depend only on what it captured and what it is given.
    // On a failed write ("Salvarea proiectului a eșuat.", to the caller) the change is taken back.
    QCoro::Task<> change(QString id, Edit edit, SavedLyric absent);
    // Replaces the project with the same id in place, or puts it first.
    QCoro::Task<> upsert(SavedLyric lyric);
    // Removes every project with this id.
    QCoro::Task<> remove(QString id);
    // The process is ending: changes still waiting for their write go to the store at once, with
    // the stored list, in one write that reaches it now (its outcome is not waited for).
    void closing();

signals:
    // After a load, after every successful change, and after a failed one changed what was told.
    void changed();

private:
    using ListEdit = std::function<void(QList<SavedLyric> &)>;
    struct Pending {
        quint64 id;
        ListEdit edit;
        OneShot<bool>::Ptr written; // the outcome of the write that holds it
    };

    QCoro::Task<> apply(ListEdit edit);
    QCoro::Task<> persistChange(quint64 id);
    QList<SavedLyric> withPending(QList<SavedLyric> items) const;
    // The list shown: the stored one with the pending changes on top; listeners hear of a change.
    void rebuild();

    QList<SavedLyric> m_stored; // as the store holds it
    QList<Pending> m_pending; // applied in memory, not yet written, in call order
    QList<SavedLyric> m_items; // m_stored with m_pending applied
    QList<SavedLyric> m_told; // the list as listeners last heard of it
    quint64 m_nextId = 0;
    bool m_damaged = false; // records were skipped: the last good copy stays the backup
    PreferencesStore &m_store;
    WriteChain m_chain;
    // The stored list could not be read (or its damage not kept aside): a write would replace it.
    bool m_unreadable = false;
};
