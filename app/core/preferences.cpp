/*
 * Keeps texts by key in one SQLite table. UserPreferences forwards its reads and writes to the
 * store that target() picks: the test store when one is set, otherwise a file opened on first use.
 * The asynchronous calls run the blocking ones on a pool of one thread, so they finish in the
 * order they were asked for, and a mutex keeps them apart from blocking calls made on other
 * threads. A damaged file is moved aside at opening and a new one started.
 */
#include "core/preferences.h"

#include "core/api_exception.h"
#include "core/diagnostics.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>
#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcPrefs, "sonivra.preferences")

namespace {

// WAL with synchronous=NORMAL: a commit survives the process being killed; only an OS crash or a
// power cut may take back the last few. A commit never waits for the disk, which under a heavy
// download stalled the UI thread for most of a second.
const char *const schema = "PRAGMA journal_mode=WAL;"
                           "PRAGMA synchronous=NORMAL;"
                           "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);";

// Owns one prepared statement for a scope. When preparing fails `stmt` stays null: bind() then
// returns false, and finalizing null does nothing.
struct Statement {
    sqlite3_stmt *stmt = nullptr;
    Statement(sqlite3 *db, const char *sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    bool bind(int index, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes now, as `utf8` is gone before the statement
        // is stepped.
        return stmt && sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
};

bool isDamage(int code)
{
    // The low byte of an extended result code is its primary code: SQLITE_CORRUPT_VTAB, 267, gives
    // 11, which is SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Opens the file and makes sure it really is a sound database. Returns the SQLite error code.
int tryOpen(const QString &path, sqlite3 **out)
{
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, 3000);
        // Opening alone does not read the file's content, so one that is no database first shows
        // up here, as SQLITE_NOTADB.
        rc = sqlite3_exec(db, schema, nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) {
        Statement check(db, "PRAGMA quick_check");
        rc = check.stmt ? sqlite3_step(check.stmt) : sqlite3_errcode(db);
        if (rc == SQLITE_ROW) {
            const auto *result = reinterpret_cast<const char *>(sqlite3_column_text(check.stmt, 0));
            // quick_check reports damage as rows of text, not as an error code; a first row other
            // than "ok" becomes SQLITE_CORRUPT so that open() sees it as damage.
            rc = result && qstrcmp(result, "ok") == 0 ? SQLITE_OK : SQLITE_CORRUPT;
        }
    }
    if (rc != SQLITE_OK) {
        if (!isDamage(rc))
            qCWarning(lcPrefs) << "cannot open" << path << sqlite3_errstr(rc);
        // A failed open can still leave a handle to close. It must be gone before open() renames
        // the file, which Windows refuses while it is held.
        sqlite3_close_v2(db);
        return rc;
    }
    *out = db;
    return SQLITE_OK;
}

PreferencesStore *&testStore()
{
    static PreferencesStore *store = nullptr;
    return store;
}

} // namespace

std::unique_ptr<SqlitePreferences> SqlitePreferences::open(const QString &filePath)
{
    // SQLite creates a missing file but not the folders above it.
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    sqlite3 *db = nullptr;
    int rc = tryOpen(filePath, &db);
    // Only damage moves the file; one that is merely locked or unreadable stays where it is and
    // ends in the throw below.
    if (isDamage(rc)) {
        // Never throw a user's data away: keep the damaged file (and its journal) for inspection.
        const QString aside =
            filePath + QStringLiteral(".damaged-") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
        bool moved = QFile::rename(filePath, aside);
        // The journal files follow under the same suffix, so a "-wal" of the old database is not
        // left beside the new one.
        for (const char *suffix : {"-wal", "-shm"}) {
            const QString extra = filePath + QLatin1String(suffix);
            if (QFile::exists(extra))
                moved = QFile::rename(extra, aside + QLatin1String(suffix)) && moved;
        }
        Diagnostics::record(QStringLiteral("preferences"),
                            QStringLiteral("Damaged preferences file moved aside to %1 (%2); starting a new one.")
                                .arg(QFileInfo(aside).fileName(), QString::fromUtf8(sqlite3_errstr(rc))));
        // After an incomplete move `rc` keeps the damage code, so the call throws instead of
        // starting a new database.
        if (moved)
            rc = tryOpen(filePath, &db);
    }
    if (rc != SQLITE_OK)
        throw ApiException(SqlitePreferences::tr("Nu pot deschide preferințele aplicației."));
    return std::unique_ptr<SqlitePreferences>(new SqlitePreferences(db, filePath));
}

SqlitePreferences::SqlitePreferences(sqlite3 *db, QString path)
    : m_db(db), m_path(std::move(path)), m_worker(std::make_unique<QThreadPool>())
{
    // With one thread, queued work runs in order: a getString() asked for after a setString() of
    // the same key sees the new value.
    m_worker->setMaxThreadCount(1);
    m_worker->setExpiryTimeout(-1);
}

void SqlitePreferences::drain()
{
    m_worker->waitForDone();
}

SqlitePreferences::~SqlitePreferences()
{
    m_worker->waitForDone(); // what was asked for is written before the file closes
    sqlite3_close_v2(m_db);
}

std::optional<QString> SqlitePreferences::read(const QString &key)
{
    // The connection is opened with SQLITE_OPEN_NOMUTEX, so SQLite does not guard it itself; this
    // lock keeps a second thread out until the value is copied.
    const QMutexLocker hold(&m_lock);
    Statement s(m_db, "SELECT value FROM prefs WHERE key = ?1");
    const int rc = s.bind(1, key) ? sqlite3_step(s.stmt) : sqlite3_errcode(m_db);
    if (rc == SQLITE_DONE)
        return std::nullopt; // absent
    if (rc != SQLITE_ROW) {
        // Locked past the busy wait, an I/O error: the value may well exist, so this must never
        // read as "absent" to a caller that would then write over it.
        qCWarning(lcPrefs) << "read of" << key << "failed:" << sqlite3_errstr(rc);
        throw StoreReadError(SqlitePreferences::tr("Nu pot citi preferințele aplicației."));
    }
    const auto *text = static_cast<const char *>(sqlite3_column_blob(s.stmt, 0));
    // An empty value may give a null pointer with size 0, which makes an empty text in a set
    // optional, distinct from an absent key.
    return QString::fromUtf8(text, sqlite3_column_bytes(s.stmt, 0));
}

bool SqlitePreferences::write(const QString &key, const QString &value)
{
    const QMutexLocker hold(&m_lock);
    return put(key, value);
}

// The caller holds the lock: write() for a single value, writeBatch() for its whole transaction.
bool SqlitePreferences::put(const QString &key, const QString &value)
{
    Statement s(m_db, "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                      "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    const bool ok = s.bind(1, key) && s.bind(2, value) && sqlite3_step(s.stmt) == SQLITE_DONE;
    if (!ok)
        qCWarning(lcPrefs) << "write of" << key << "failed:" << sqlite3_errmsg(m_db);
    return ok;
}

QStringList SqlitePreferences::keys(const QString &prefix)
{
    const QMutexLocker hold(&m_lock);
    QStringList found;
    Statement s(m_db, "SELECT key FROM prefs ORDER BY key");
    while (sqlite3_step(s.stmt) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s.stmt, 0));
        const QString key = QString::fromUtf8(text, sqlite3_column_bytes(s.stmt, 0));
        // Compared here and not with LIKE, so "%" and "_" in a prefix are plain characters and
        // case counts; an empty prefix matches every key.
        if (key.startsWith(prefix))
            found << key;
    }
    return found;
}

bool SqlitePreferences::erase(const QString &key)
{
    const QMutexLocker hold(&m_lock);
    return drop(key);
}

// The caller holds the lock. Deleting an absent key succeeds too, since the statement still ends
// in SQLITE_DONE.
bool SqlitePreferences::drop(const QString &key)
{
    Statement s(m_db, "DELETE FROM prefs WHERE key = ?1");
    return s.bind(1, key) && sqlite3_step(s.stmt) == SQLITE_DONE;
}

// Applies all the writes or none. They run in order, so a later one sees the earlier: setting a to
// "1" and then copying a to b leaves "1" in both.
bool SqlitePreferences::writeBatch(const QList<StoreWrite> &writes)
{
    const QMutexLocker hold(&m_lock);
    // IMMEDIATE takes the write lock up front, so waiting for another connection happens here and
    // not halfway through the batch.
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        qCWarning(lcPrefs) << "batch could not begin:" << sqlite3_errmsg(m_db);
        return false;
    }
    bool ok = true;
    for (const StoreWrite &w : writes) {
        if (w.copyOf) {
            // When the source key is absent the SELECT gives no row: the target keeps what it had
            // and the entry counts as done.
            Statement s(m_db, "INSERT INTO prefs(key, value) SELECT ?1, value FROM prefs WHERE key = ?2 "
                              "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
            ok = s.bind(1, w.key) && s.bind(2, *w.copyOf) && sqlite3_step(s.stmt) == SQLITE_DONE;
        } else {
            ok = w.value ? put(w.key, *w.value) : drop(w.key);
        }
        if (!ok)
            break;
    }
    if (ok && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    // Also reached when COMMIT fails, which can leave the transaction open; the next BEGIN would
    // then be refused.
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

QCoro::Task<std::optional<QString>> SqlitePreferences::getString(QString key)
{
    // Exceptions do not cross QFuture unless they are QExceptions: the failure comes back as a flag.
    struct Read {
        std::optional<QString> value;
        bool failed = false;
    };
    // The task uses `this` on the worker thread; the destructor waits for the pool, so the object
    // outlives it.
    QFuture<Read> reading = QtConcurrent::run(m_worker.get(), [this, key] {
        try {
            return Read{read(key), false};
        } catch (const StoreReadError &) {
            return Read{std::nullopt, true};
        }
    });
    Read result = co_await reading;
    if (result.failed)
        throw StoreReadError(SqlitePreferences::tr("Nu pot citi preferințele aplicației."));
    co_return std::move(result.value);
}

QCoro::Task<bool> SqlitePreferences::setString(QString key, QString value)
{
    QFuture<bool> writing = QtConcurrent::run(m_worker.get(), [this, key, value] { return write(key, value); });
    co_return co_await writing;
}

QCoro::Task<bool> SqlitePreferences::remove(QString key)
{
    QFuture<bool> erasing = QtConcurrent::run(m_worker.get(), [this, key] { return erase(key); });
    co_return co_await erasing;
}

QCoro::Task<bool> SqlitePreferences::writeAll(QList<StoreWrite> writes)
{
    // The batch is a single task, so no other queued call runs between its writes.
    QFuture<bool> writing = QtConcurrent::run(m_worker.get(), [this, writes] { return writeBatch(writes); });
    co_return co_await writing;
}

QCoro::Task<std::optional<QString>> UserPreferences::getString(QString key)
{
    co_return co_await target().getString(key);
}

QCoro::Task<bool> UserPreferences::setString(QString key, QString value)
{
    co_return co_await target().setString(key, value);
}

QCoro::Task<bool> UserPreferences::remove(QString key)
{
    co_return co_await target().remove(key);
}

QCoro::Task<bool> UserPreferences::writeAll(QList<StoreWrite> writes)
{
    co_return co_await target().writeAll(std::move(writes));
}

void UserPreferences::drain()
{
    // Asks `m_file` and not target(), which would open the file just to wait for nothing.
    if (m_file)
        m_file->drain();
}

PreferencesStore &UserPreferences::target()
{
    // Looked up on each call, so a test store takes over at once, even when the file is already
    // open.
    if (testStore())
        return *testStore();
    if (!m_file) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // When open() throws, `m_file` stays empty and the next call tries again.
        m_file = SqlitePreferences::open(QDir(dir).filePath(QStringLiteral("preferences.sqlite")));
    }
    return *m_file;
}

// Null goes back to the file. The store is not owned here and must outlive its use.
void Preferences::setForTests(PreferencesStore *store)
{
    testStore() = store;
}
