#pragma once

#include "core/preferences.h"

#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

// A real SQLite store in a temporary folder that can be told to refuse writes. While it lives it
// is the store every service obtains.
class TestStore final : public PreferencesStore {
public:
    TestStore();
    ~TestStore() override;

    QCoro::Task<std::optional<QString>> getString(QString key) override;
    QCoro::Task<bool> setString(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;
    QCoro::Task<bool> writeAll(QList<StoreWrite> writes) override;

    // Synchronous access for arranging and checking.
    std::optional<QString> value(const QString &key) { return m_store->read(key); }
    void put(const QString &key, const QString &value) { m_store->write(key, value); }
    QStringList keys(const QString &prefix) { return m_store->keys(prefix); }
    // The database file, for another process to open.
    QString path() const { return m_dir.filePath(QStringLiteral("prefs.sqlite")); }

    bool refuseWrites = false;
    bool failReads = false; // reads fail as a locked or broken database's do
    QHash<QString, int> failingReads; // key → how many more of its reads fail so
    int refuseNext = 0; // how many more writes are refused before they are accepted again
    QSet<QString> refusedKeys; // writes of these keys are refused

    // Every call waits this long first, as a store on a busy disk does: callers overlap.
    std::chrono::milliseconds delay{0};
    int writes = 0; // accepted writes (a batch counts once)
    qint64 charsWritten = 0; // the length of every value accepted

private:
    QCoro::Task<> pause();

    QTemporaryDir m_dir;
    std::unique_ptr<SqlitePreferences> m_store;
};
