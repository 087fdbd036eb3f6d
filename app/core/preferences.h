#pragma once

#include "core/api_exception.h"
#include "core/store_write.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QThreadPool;

struct sqlite3;

// A value could not be read (as opposed to being absent).
struct StoreReadError : ApiException {
    using ApiException::ApiException;
};

// The key-value store that holds every persisted setting and list as text.
class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;

    // Nothing when the key is absent; throws StoreReadError when the store cannot be read.
    virtual QCoro::Task<std::optional<QString>> getString(QString key) = 0;
    // False when the store did not save the value.
    virtual QCoro::Task<bool> setString(QString key, QString value) = 0;
    virtual QCoro::Task<bool> remove(QString key) = 0;
    // Every change of the batch or none of them. False when the store did not save them.
    virtual QCoro::Task<bool> writeAll(QList<StoreWrite> writes) = 0;
};

// The store on one SQLite file: WAL journal, each write its own transaction, so a killed process
// leaves the last committed value behind. The asynchronous calls run on a thread of the store's
// own, one at a time in call order, so a list of megabytes never holds up the caller's thread.
class SqlitePreferences final : public PreferencesStore {
    Q_DECLARE_TR_FUNCTIONS(SqlitePreferences)

public:
    // Opens or creates the file. A file that is not a readable database is renamed aside (name +
    // ".damaged-" + time) and recorded in the diagnostics log; a fresh store takes its place.
    // Throws ApiException when no store can be had at all.
    static std::unique_ptr<SqlitePreferences> open(const QString &filePath);
    ~SqlitePreferences() override;

    QCoro::Task<std::optional<QString>> getString(QString key) override;
    QCoro::Task<bool> setString(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;
    QCoro::Task<bool> writeAll(QList<StoreWrite> writes) override;

    // The synchronous core of the calls above, safe from any thread.
    std::optional<QString> read(const QString &key);
    bool write(const QString &key, const QString &value);
    bool erase(const QString &key);
    bool writeBatch(const QList<StoreWrite> &writes);
    // The keys that begin with `prefix`, in order.
    QStringList keys(const QString &prefix);

    QString filePath() const { return m_path; }
    // Waits until every call asked for so far has reached the file (the process is ending).
    void drain();

private:
    SqlitePreferences(sqlite3 *db, QString path);
    bool put(const QString &key, const QString &value);
    bool drop(const QString &key);

    QMutex m_lock; // over m_db: the worker and synchronous callers take turns
    sqlite3 *m_db;
    QString m_path;
    std::unique_ptr<QThreadPool> m_worker; // one thread: calls keep their order
};

// The user's store: each call goes to the test's store while one is set, else to the file in the
// user's application-data folder, opened on the first call (a failure to open is each call's).
class UserPreferences final : public PreferencesStore {
public:
    QCoro::Task<std::optional<QString>> getString(QString key) override;
    QCoro::Task<bool> setString(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;
    QCoro::Task<bool> writeAll(QList<StoreWrite> writes) override;
    // The file's drain, when it was opened.
    void drain();

private:
    PreferencesStore &target();

    std::unique_ptr<SqlitePreferences> m_file;
};

namespace Preferences {

// The process's one UserPreferences (made in the composition root, reached from there only;
// everything else is handed it).
PreferencesStore &process();

// Tests hand services their own store (nullptr: back to the real one).
void setForTests(PreferencesStore *store);

} // namespace Preferences
