#include "services/downloads/transfer_list.h"

#include "core/api_exception.h"
#include "core/async.h"
#include "core/ordered_json.h"
#include "core/platform/free_memory.h"
#include "core/preferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

namespace {
const QString listKey = QStringLiteral("transfersV2");
const QString recoveryKey = QStringLiteral("transfersRecovery");
QString changeKey(int n)
{
    return QStringLiteral("transfersV2Changes-") + QString::number(n);
}
QString unreadableList() { return TransferList::tr("Lista descărcărilor nu a putut fi citită, așa că nu o modific. Repornește aplicația."); }
QString unsaved() { return TransferList::tr("Nu pot salva lista descărcărilor."); }

// The records of a stored array, read off the UI thread (a year of transfers is megabytes);
// nothing when the text is not an array.
std::optional<QList<Transfer>> recordsOf(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<Transfer> records;
    for (const QJsonValue element : doc.array()) {
        if (!element.isObject())
            continue;
        if (auto transfer = Transfer::fromJson(element.toObject()))
            records.append(std::move(*transfer));
    }
    return records;
}
} // namespace

namespace {
// One record of a whole write: its text, or the record to encode.
struct Whole {
    QString text;
    Transfer::Ptr record;
};

QString joined(const QList<Whole> &records)
{
    QStringList texts;
    texts.reserve(records.size());
    for (const Whole &r : records)
        texts.append(r.record ? r.record->toJson() : r.text);
    return OrderedJson::array(texts);
}
} // namespace

struct TransferList::Write {
    QList<StoreWrite> writes;
    QList<Whole> whole; // the whole list's records, joined into writes[0] off the UI thread
    QList<TransferHandle> marked; // set saved by this write: unmarked again if it fails
    QSet<QString> ids; // the stored ids once it lands
    qsizetype chars = 0;
    bool isWhole = false;
};

TransferList::~TransferList()
{
    if (m_wroteChanges && !m_closed)
        writeWholeNow();
}

void TransferList::writeWholeNow()
{
    if (!m_loaded || m_loading || m_unreadable)
        return;
    const bool waiting = std::any_of(m_items.cbegin(), m_items.cend(), [](const TransferHandle &t) { return !t.isSaved(); });
    if (!waiting && m_changes == 0 && !m_writing)
        return;
    m_wholeNext = true;
    Write last = nextWrite();
    last.writes.first().value = joined(last.whole);
    // A write of changes still in flight lands first (the store keeps the order): its key goes too.
    last.writes.append({changeKey(m_changes + 1), std::nullopt});
    // The call reaches the store's own thread at once, and the store finishes what it was asked.
    Async::spawn(m_store.writeAll(std::move(last.writes)));
    m_closed = true;
}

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
    FreeMemory::giveBack(); // what reading megabytes left free, here and on the parsing thread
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
        QFuture<std::optional<QList<Transfer>>> parsing = QtConcurrent::run([whole = *text] { return recordsOf(whole); });
        std::optional<QList<Transfer>> records = co_await parsing;
        parsing = {}; // its copy goes, so the records below are moved, not copied
        if (!self)
            co_return false;
        if (!records) {
            // Damaged data is never thrown away; the list starts empty and the next write
            // replaces it, but only once the damaged text is safe under the recovery key.
            const bool kept = co_await store->setString(recoveryKey, *text);
            if (!self)
                co_return false;
            readable = kept;
        } else {
            for (Transfer &record : *records)
                m_items.append(TransferHandle(std::move(record)));
            m_wholeChars = text->size();
        }
    }
    if (readable) {
        try {
            co_await readChanges(self);
        } catch (const std::exception &) {
            readable = false;
        }
        if (!self)
            co_return false;
    }
    m_unreadable = !readable;
    if (readable) {
        m_storedIds.clear();
        for (const TransferHandle &t : std::as_const(m_items)) {
            t.setSaved(true);
            m_storedIds.insert(t->id);
        }
        m_wholeNext = false;
    }
    // Said, not swallowed: start-up's guard records it, and a save is refused with it.
    if (m_unreadable)
        throw ApiException(unreadableList());
    co_return true;
}

QCoro::Task<> TransferList::readChanges(QPointer<TransferList> self)
{
    PreferencesStore *store = &m_store;
    QHash<QString, TransferHandle> byId;
    for (const TransferHandle &t : std::as_const(m_items))
        byId.insert(t->id, t);
    for (int n = 1;; ++n) {
        const QString key = changeKey(n);
        const std::optional<QString> text = co_await store->getString(key);
        if (!self)
            co_return;
        if (!text)
            break;
        m_changes = n;
        m_changeChars += text->size();
        const QJsonObject change = QJsonDocument::fromJson(text->toUtf8()).object();
        const QJsonValue put = change.value(QStringLiteral("put"));
        if (!put.isArray()) {
            // Kept aside as a damaged list is; the changes after it still count.
            if (!co_await store->setString(recoveryKey, *text))
                throw ApiException(unreadableList());
            if (!self)
                co_return;
            continue;
        }
        // In list order, newest first: the new ones go on top in that order.
        QList<TransferHandle> added;
        for (const QJsonValue element : put.toArray()) {
            std::optional<Transfer> record = element.isObject() ? Transfer::fromJson(element.toObject()) : std::nullopt;
            if (!record)
                continue;
            if (const auto known = byId.find(record->id); known != byId.end()) {
                known->write() = std::move(*record);
            } else {
                const TransferHandle fresh(std::move(*record));
                byId.insert(fresh->id, fresh);
                added.append(fresh);
            }
        }
        m_items = added + m_items;
        const QJsonArray drop = change.value(QStringLiteral("drop")).toArray();
        if (!drop.isEmpty()) {
            QSet<QString> gone;
            for (const QJsonValue id : drop)
                gone.insert(id.toString());
            m_items.removeIf([&gone](const TransferHandle &t) { return gone.contains(t->id); });
            for (const QString &id : std::as_const(gone))
                byId.remove(id);
        }
    }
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

TransferList::Write TransferList::nextWrite()
{
    Write next;
    next.isWhole = m_wholeNext || m_wholeChars <= wholeUpTo || m_changes >= maxChanges || m_changeChars * 2 >= m_wholeChars;
    bool added = false;
    for (const TransferHandle &t : std::as_const(m_items)) {
        if (t.isSaved())
            continue;
        next.marked.append(t);
        t.setSaved(true);
        added = added || !m_storedIds.contains(t->id);
    }
    if (!added && m_items.size() == m_storedIds.size()) {
        next.ids = m_storedIds; // shared, not copied
    } else {
        next.ids.reserve(m_items.size());
        for (const TransferHandle &t : std::as_const(m_items))
            next.ids.insert(t->id);
    }
    if (next.isWhole) {
        // Records never encoded since they were read are encoded off the UI thread.
        next.whole.reserve(m_items.size());
        for (const TransferHandle &t : std::as_const(m_items))
            next.whole.append(t.hasStoredText() ? Whole{t.storedText(), nullptr} : Whole{QString(), t.snapshot()});
        next.writes.append({listKey, QString()});
        for (int n = 1; n <= m_changes; ++n)
            next.writes.append({changeKey(n), std::nullopt});
        return next;
    }
    QStringList put;
    for (const TransferHandle &t : std::as_const(next.marked))
        put.append(t.storedText());
    QStringList drop;
    if (next.ids.size() != m_storedIds.size() || added)
        for (const QString &id : std::as_const(m_storedIds))
            if (!next.ids.contains(id))
                drop.append(OrderedJson::quote(id));
    QString text = QStringLiteral("{\"put\":") + OrderedJson::array(put) + QStringLiteral(",\"drop\":") + OrderedJson::array(drop) + u'}';
    next.chars = text.size();
    next.writes.append({changeKey(m_changes + 1), std::move(text)});
    return next;
}

QCoro::Task<> TransferList::writeWhilePending()
{
    m_writing = true;
    QPointer self(this);
    while (self && m_next) {
        const OneShot<bool>::Ptr batch = std::exchange(m_next, nullptr);
        try {
            // What is stored could not be read: writing now would replace it with a partial list.
            if (m_unreadable)
                throw ApiException(unreadableList());
            if (m_closed) // the last write has been asked for: nothing may land after it
                throw ApiException(unsaved());
            Write next = nextWrite();
            if (next.isWhole && next.whole.size() < 256) {
                next.writes.first().value = joined(next.whole);
                next.chars = next.writes.first().value->size();
            } else if (next.isWhole) {
                QFuture<QString> joining = QtConcurrent::run([records = std::move(next.whole)] { return joined(records); });
                QString text = co_await joining;
                if (!self)
                    throw ApiException(unsaved());
                next.chars = text.size();
                next.writes.first().value = std::move(text);
            }
            PreferencesStore &store = m_store;
            QList<StoreWrite> writes = next.writes; // named, not a temporary inside co_await (g++ 12)
            const bool written = co_await store.writeAll(std::move(writes));
            if (!self)
                throw ApiException(unsaved());
            if (!written) {
                for (const TransferHandle &t : std::as_const(next.marked))
                    t.setSaved(false);
                m_wholeNext = true; // what the store holds is no longer known to the change
                throw ApiException(unsaved());
            }
            m_storedIds = std::move(next.ids);
            if (next.isWhole) {
                m_wholeChars = next.chars;
                m_changeChars = 0;
                m_changes = 0;
                m_wholeNext = false;
            } else {
                m_changeChars += next.chars;
                ++m_changes;
                m_wroteChanges = true;
            }
            batch->complete(true);
        } catch (...) {
            batch->fail(std::current_exception());
        }
    }
    if (self)
        m_writing = false;
}
