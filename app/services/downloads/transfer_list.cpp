#include "services/downloads/transfer_list.h"

#include "core/api_exception.h"
#include "core/async.h"
#include "core/ordered_json.h"
#include "core/preferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace {
const QString listKey = QStringLiteral("transfersV2");
const QString recoveryKey = QStringLiteral("transfersRecovery");
const QString unreadableList =
    QStringLiteral("Lista descărcărilor nu a putut fi citită, așa că nu o modific. Repornește aplicația.");
} // namespace

QCoro::Task<bool> TransferList::load()
{
    if (m_loading) {
        // A save during the read must wait for it: a write before the stored list is in would
        // replace it with the new transfers alone.
        const OneShot<bool>::Ptr current = m_loading;
        co_await OneShot<bool>::wait(current);
        co_return false;
    }
    // A list that could not be read is read again on the next call (every save asks).
    if (m_loaded && !m_unreadable)
        co_return false;
    const OneShot<bool>::Ptr mine = m_loading = OneShot<bool>::make();
    QPointer self(this);
    bool read = false;
    try {
        read = co_await readStored();
    } catch (...) {
        if (self)
            m_loading.reset();
        mine->fail(std::current_exception());
        throw;
    }
    if (self)
        m_loading.reset();
    mine->complete(read);
    co_return read;
}

QCoro::Task<bool> TransferList::readStored()
{
    m_loaded = true;
    QPointer self(this);
    std::optional<QString> text;
    bool readable = true;
    PreferencesStore *store = &m_store;
    try {
        text = co_await store->getString(listKey);
    } catch (const std::exception &) {
        readable = false;
    }
    if (!self)
        co_return false;
    if (readable && text) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isArray()) {
            // Damaged data is never thrown away; the list starts empty and the next write
            // replaces it, but only once the damaged text is safe under the recovery key.
            const bool kept = co_await store->setString(recoveryKey, *text);
            if (!self)
                co_return false;
            readable = kept;
        } else {
            for (const QJsonValue element : doc.array()) {
                if (!element.isObject())
                    continue;
                if (auto transfer = Transfer::fromJson(element.toObject()))
                    m_items.append(TransferHandle(std::move(*transfer)));
            }
        }
    }
    m_unreadable = !readable;
    // Said, not swallowed: start-up's guard records it, and a save is refused with it.
    if (m_unreadable)
        throw ApiException(unreadableList);
    co_return true;
}

QCoro::Task<> TransferList::persist()
{
    if (!m_next)
        m_next = OneShot<bool>::make();
    const OneShot<bool>::Ptr mine = m_next;
    if (!m_writing)
        Async::spawn(writeWhilePending());
    co_await OneShot<bool>::wait(mine);
}

QCoro::Task<> TransferList::writeWhilePending()
{
    m_writing = true;
    QPointer self(this);
    while (self && m_next) {
        const OneShot<bool>::Ptr batch = std::exchange(m_next, nullptr);
        QStringList encoded;
        encoded.reserve(m_items.size());
        for (const TransferHandle &transfer : m_items)
            encoded.append(transfer.storedText());
        try {
            // What is stored could not be read: writing now would replace it with a partial list.
            if (m_unreadable)
                throw ApiException(unreadableList);
            PreferencesStore &store = m_store;
            QString text = OrderedJson::array(encoded); // named, not a temporary inside co_await (g++ 12)
            if (!co_await store.setString(listKey, std::move(text)))
                throw ApiException(QStringLiteral("Nu pot salva lista descărcărilor."));
            batch->complete(true);
        } catch (...) {
            batch->fail(std::current_exception());
        }
    }
    if (self)
        m_writing = false;
}
