#include "support/test_store.h"

TestStore::TestStore() : m_store(SqlitePreferences::open(m_dir.filePath(QStringLiteral("prefs.sqlite"))))
{
    Preferences::setForTests(this);
}

TestStore::~TestStore()
{
    Preferences::setForTests(nullptr);
}

QCoro::Task<std::optional<QString>> TestStore::getString(QString key)
{
    if (failReads)
        throw StoreReadError(QStringLiteral("Nu pot citi preferințele aplicației."));
    co_return co_await m_store->getString(std::move(key));
}

QCoro::Task<bool> TestStore::setString(QString key, QString value)
{
    if (refuseWrites)
        co_return false;
    ++writes;
    co_return co_await m_store->setString(std::move(key), std::move(value));
}

QCoro::Task<bool> TestStore::remove(QString key)
{
    if (refuseWrites)
        co_return false;
    co_return co_await m_store->remove(std::move(key));
}
