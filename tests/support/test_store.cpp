/*
 * Wraps the real SQLite store with injected trouble. Each asynchronous call first waits out the
 * delay, then is failed or refused by the switches a test has set, and only otherwise reaches the
 * database. Counters grow just for writes that pass the refusal checks.
 */
#include "support/test_store.h"

#include "core/cancel_signal.h"

TestStore::TestStore() : m_store(SqlitePreferences::open(m_dir.filePath(QStringLiteral("prefs.sqlite"))))
{
    Preferences::setForTests(this);
}

TestStore::~TestStore()
{
    Preferences::setForTests(nullptr);
}

QCoro::Task<> TestStore::pause()
{
    if (delay.count() > 0) {
        const CancelSignal::Ptr never = CancelSignal::make();
        co_await cancellableDelay(delay, never);
    }
}

QCoro::Task<std::optional<QString>> TestStore::getString(QString key)
{
    co_await pause();
    // value() looks without inserting, so only a key with reads left to fail is counted down. A
    // count of 2 fails two reads, then lets the third through. While failReads is set, the counts
    // are not spent.
    if (failReads || (failingReads.value(key) > 0 && failingReads[key]--))
        throw StoreReadError(QStringLiteral("Nu pot citi preferințele aplicației."));
    co_return co_await m_store->getString(std::move(key));
}

QCoro::Task<bool> TestStore::setString(QString key, QString value)
{
    co_await pause();
    if (refuseWrites || refusedKeys.contains(key))
        co_return false;
    if (refuseNext > 0) {
        --refuseNext;
        co_return false;
    }
    ++writes;
    charsWritten += value.size();
    co_return co_await m_store->setString(std::move(key), std::move(value));
}

QCoro::Task<bool> TestStore::remove(QString key)
{
    co_await pause();
    if (refuseWrites)
        co_return false;
    co_return co_await m_store->remove(std::move(key));
}

QCoro::Task<bool> TestStore::writeAll(QList<StoreWrite> batch)
{
    co_await pause();
    if (refuseWrites)
        co_return false;
    // One refused key refuses the whole batch, before refuseNext is spent.
    for (const StoreWrite &w : batch)
        if (refusedKeys.contains(w.key))
            co_return false;
    if (refuseNext > 0) {
        --refuseNext;
        co_return false;
    }
    ++writes;
    for (const StoreWrite &w : batch)
        charsWritten += w.value ? w.value->size() : 0;
    co_return co_await m_store->writeAll(std::move(batch));
}
