#include "services/lyrics/lyrics_library.h"

#include "core/api_exception.h"
#include "core/async.h"
#include "core/preferences.h"

#include <QDateTime>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

using OrderedJson::Value;

namespace {

const QString listKey = QStringLiteral("savedLyrics");
const QString backupKey = QStringLiteral("savedLyricsBackup");
const QString recoveryPrefix = QStringLiteral("savedLyricsRecovery-");
QString saveFailed() { return LyricsLibrary::tr("Salvarea proiectului a eșuat."); }

// The records of a stored text: a bare list, or an object's "items" list.
const std::vector<Value> *recordsOf(const std::optional<Value> &decoded)
{
    if (!decoded)
        return nullptr;
    if (decoded->isList())
        return &decoded->items;
    const Value *items = decoded->isObject() ? decoded->member(QStringLiteral("items")) : nullptr;
    return items && items->isList() ? &items->items : nullptr;
}

// A record's identity when the list is read: its own id, else its time and place in the list,
// so records without one stay apart.
QString identity(const Value &record, const SavedLyric &lyric, qsizetype index)
{
    const Value *id = record.member(QStringLiteral("id"));
    return id && id->isText() ? id->text : QString::number(lyric.ts) + u'-' + QString::number(index);
}

// Appends the records that can be read, each with its identity; gives how many could not.
int readRecords(const std::vector<Value> &records, QList<SavedLyric> &into)
{
    int damaged = 0;
    for (qsizetype i = 0; i < qsizetype(records.size()); ++i) {
        try {
            SavedLyric lyric = SavedLyric::fromJson(records[i]);
            lyric.id = identity(records[i], lyric, i);
            into.append(std::move(lyric));
        } catch (const FormatError &) {
            ++damaged;
        }
    }
    return damaged;
}

} // namespace

QString LyricsLibrary::damagedWarning()
{
    return tr("Unele înregistrări sunt deteriorate. Originalul a fost păstrat pentru recuperare.");
}

std::optional<SavedLyric> LyricsLibrary::find(const QString &id) const
{
    for (const SavedLyric &lyric : m_items) {
        if (lyric.id == id)
            return lyric;
    }
    return std::nullopt;
}

QCoro::Task<> LyricsLibrary::load()
{
    QPointer self(this);
    m_damaged = false;
    m_unreadable = false;
    PreferencesStore *store = nullptr;
    std::optional<QString> text;
    const auto loaded = [this](QList<SavedLyric> list) {
        m_stored = std::move(list);
        m_told = m_items = withPending(m_stored);
        emit changed();
    };
    try {
        store = &m_store;
        text = co_await store->getString(listKey);
    } catch (...) {
        // Nothing is known of what is stored: no write may replace it.
        if (self) {
            m_unreadable = true;
            loaded({});
        }
        throw;
    }
    if (!self)
        co_return;
    if (!text || text->isEmpty()) {
        loaded({});
        co_return;
    }
    bool backupUnread = false;
    // Read off the UI thread: a thousand projects are megabytes.
    struct Read {
        QList<SavedLyric> found;
        int damaged = 0;
        bool isList = false;
    };
    QFuture<Read> reading = QtConcurrent::run([whole = *text] {
        Read read;
        const std::optional<Value> decoded = OrderedJson::parse(whole.toUtf8());
        if (const std::vector<Value> *records = recordsOf(decoded)) {
            read.isList = true;
            read.damaged = readRecords(*records, read.found);
        }
        return read;
    });
    Read read = co_await reading;
    reading = {};
    if (!self)
        co_return;
    int damaged = read.damaged;
    QList<SavedLyric> found = std::move(read.found);
    if (!read.isList) {
        ++damaged;
        std::optional<QString> backup;
        try {
            backup = co_await store->getString(backupKey);
        } catch (...) {
            backupUnread = true;
        }
        if (!self)
            co_return;
        const std::optional<Value> old = backup ? OrderedJson::parse(backup->toUtf8()) : std::nullopt;
        // The backup's own damage is not counted: the warning already stands.
        if (const std::vector<Value> *records = recordsOf(old))
            readRecords(*records, found);
    }
    if (damaged > 0) {
        const QString recoveryKey = recoveryPrefix + QString::number(QDateTime::currentMSecsSinceEpoch());
        bool kept = false;
        try {
            kept = co_await store->setString(recoveryKey, *text);
        } catch (...) {
        }
        if (!self)
            co_return;
        m_damaged = true;
        // Until the damaged text is safe elsewhere, the list it came in is not overwritten; and
        // a backup that could not be read may be the only good copy, so nothing is written over
        // the list it would be restored from either.
        m_unreadable = !kept || backupUnread;
    }
    loaded(std::move(found));
}

QList<SavedLyric> LyricsLibrary::withPending(QList<SavedLyric> items) const
{
    for (const Pending &pending : m_pending)
        pending.edit(items);
    return items;
}

void LyricsLibrary::rebuild()
{
    m_items = withPending(m_stored);
    if (m_items != m_told) {
        m_told = m_items;
        emit changed();
    }
}

namespace {

QString listText(const QList<SavedLyric> &items)
{
    QStringList records;
    records.reserve(items.size());
    for (const SavedLyric &lyric : items)
        records << lyric.toJson();
    return QStringLiteral("{\"version\":2,\"items\":") + OrderedJson::array(records) + u'}';
}

} // namespace

QCoro::Task<> LyricsLibrary::persistChange(quint64 id)
{
    QPointer self(this);
    return m_chain.enqueue([self, id]() -> QCoro::Task<> {
        if (!self)
            co_return;
        // Changes that piled up behind the write before go in one write. Every change before them
        // has been written or failed: the stored list with them alone is what goes to the store.
        const bool mine = std::any_of(self->m_pending.cbegin(), self->m_pending.cend(), [id](const Pending &p) { return p.id == id; });
        if (!mine)
            co_return; // written with an earlier one
        const QList<Pending> batch = self->m_pending;
        QList<SavedLyric> next = self->m_stored;
        for (const Pending &pending : batch)
            pending.edit(next);
        bool written = false;
        if (!self->m_unreadable) {
            // Encoded off the UI thread: a thousand projects are megabytes.
            QFuture<QString> encoding = QtConcurrent::run([next] { return listText(next); });
            QString text = co_await encoding;
            encoding = {};
            if (!self)
                co_return;
            // The text before this write is the backup, unless the last good copy must stay.
            QList<StoreWrite> writes;
            if (!self->m_damaged)
                writes.append({backupKey, std::nullopt, listKey});
            writes.append({listKey, std::move(text)});
            PreferencesStore &store = self->m_store;
            written = co_await store.writeAll(std::move(writes));
        }
        if (!self)
            co_return;
        self->m_pending.removeIf([&batch](const Pending &p) {
            return std::any_of(batch.cbegin(), batch.cend(), [&p](const Pending &b) { return b.id == p.id; });
        });
        if (written) {
            self->m_stored = std::move(next);
        } else {
            self->rebuild(); // these changes taken back, the later ones kept
        }
        for (const Pending &pending : batch) {
            if (written)
                pending.written->complete(true);
            else
                pending.written->fail(std::make_exception_ptr(ApiException(saveFailed())));
        }
    });
}

QCoro::Task<> LyricsLibrary::apply(ListEdit edit)
{
    const quint64 id = ++m_nextId;
    edit(m_items);
    const OneShot<bool>::Ptr written = OneShot<bool>::make();
    m_pending.append({id, std::move(edit), written});
    QPointer self(this);
    co_await persistChange(id);
    if (!written->isCompleted() && !self)
        throw ApiException(saveFailed());
    co_await OneShot<bool>::wait(written);
    if (self) {
        m_told = m_items;
        emit changed();
    }
}

QCoro::Task<> LyricsLibrary::change(QString id, Edit edit, SavedLyric absent)
{
    absent.id = id;
    return apply([id, edit = std::move(edit), absent = std::move(absent)](QList<SavedLyric> &list) {
        const auto same = std::find_if(list.begin(), list.end(), [&](const SavedLyric &l) { return l.id == id; });
        if (same != list.end()) {
            edit(*same);
            return;
        }
        SavedLyric made = absent;
        edit(made);
        list.prepend(std::move(made));
    });
}

QCoro::Task<> LyricsLibrary::upsert(SavedLyric lyric)
{
    return apply([lyric = std::move(lyric)](QList<SavedLyric> &list) {
        const auto same = std::find_if(list.begin(), list.end(), [&](const SavedLyric &l) { return l.id == lyric.id; });
        if (same != list.end())
            *same = lyric;
        else
            list.prepend(lyric);
    });
}

QCoro::Task<> LyricsLibrary::remove(QString id)
{
    return apply([id = std::move(id)](QList<SavedLyric> &list) { list.removeIf([&](const SavedLyric &l) { return l.id == id; }); });
}

void LyricsLibrary::closing()
{
    if (m_pending.isEmpty() || m_unreadable)
        return;
    // The whole list with every change that was asked for; a write already in flight lands
    // first, this one after it.
    QList<StoreWrite> writes;
    if (!m_damaged)
        writes.append({backupKey, std::nullopt, listKey});
    writes.append({listKey, listText(withPending(m_stored))});
    Async::spawn(m_store.writeAll(std::move(writes)));
}
