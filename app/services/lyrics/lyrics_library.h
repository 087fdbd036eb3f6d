#pragma once

#include "core/write_chain.h"
#include "services/lyrics/saved_lyric.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <optional>

// The saved lyric projects, newest first: read once from the preferences store ("savedLyrics")
// and written whole after every change, one write at a time in call order. Damaged records are
// skipped and never lost: the text they came in is kept under a recovery key, and the backup of
// the last good list is not replaced while the warning stands.
class LyricsLibrary : public QObject {
    Q_OBJECT
public:
    static LyricsLibrary &I();
    using QObject::QObject;

    static const QString damagedWarning;

    QCoro::Task<> load();
    // A copy: later changes do not alter it.
    QList<SavedLyric> items() const { return m_items; }
    std::optional<SavedLyric> find(const QString &id) const;
    std::optional<QString> loadWarning() const { return m_loadWarning; }

    // Replaces the project with the same id in place, or puts it first. On a failed write the
    // list is as it was and the error ("Salvarea proiectului a eșuat.") goes to the caller.
    QCoro::Task<> upsert(SavedLyric lyric);
    // Removes every project with this id.
    QCoro::Task<> remove(QString id);

signals:
    // After a load and after every successful change.
    void changed();

private:
    QCoro::Task<> _persist();
    QCoro::Task<> change(QList<SavedLyric> before);

    QList<SavedLyric> m_items;
    std::optional<QString> m_loadWarning;
    WriteChain m_chain;
    // The stored list could not be read (or its damage not kept aside): a write would replace it.
    bool m_unreadable = false;
};
