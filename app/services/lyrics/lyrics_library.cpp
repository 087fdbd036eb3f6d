#include "services/lyrics/lyrics_library.h"

#include "core/api_exception.h"
#include "core/preferences.h"

#include <QDateTime>
#include <QPointer>

using OrderedJson::Value;

namespace {

const QString listKey = QStringLiteral("savedLyrics");
const QString backupKey = QStringLiteral("savedLyricsBackup");
const QString recoveryPrefix = QStringLiteral("savedLyricsRecovery-");
const QString saveFailed = QStringLiteral("Salvarea proiectului a eșuat.");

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

const QString LyricsLibrary::damagedWarning =
    QStringLiteral("Unele înregistrări sunt deteriorate. Originalul a fost păstrat pentru recuperare.");

LyricsLibrary &LyricsLibrary::I()
{
    static LyricsLibrary *instance = new LyricsLibrary; // lives as long as the process
    return *instance;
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
    m_items.clear();
    m_loadWarning.reset();
    m_unreadable = false;
    PreferencesStore *store = nullptr;
    std::optional<QString> text;
    try {
        store = co_await Preferences::obtain();
        text = co_await store->getString(listKey);
    } catch (...) {
        // Nothing is known of what is stored: no write may replace it.
        if (self) {
            m_unreadable = true;
            emit changed();
        }
        throw;
    }
    if (!self || !text || text->isEmpty()) {
        if (self)
            emit changed();
        co_return;
    }
    int damaged = 0;
    QList<SavedLyric> loaded;
    const std::optional<Value> decoded = OrderedJson::parse(text->toUtf8());
    if (const std::vector<Value> *records = recordsOf(decoded)) {
        damaged = readRecords(*records, loaded);
    } else {
        ++damaged;
        const std::optional<QString> backup = co_await store->getString(backupKey);
        if (!self)
            co_return;
        const std::optional<Value> old = backup ? OrderedJson::parse(backup->toUtf8()) : std::nullopt;
        // The backup's own damage is not counted: the warning already stands.
        if (const std::vector<Value> *records = recordsOf(old))
            readRecords(*records, loaded);
    }
    if (damaged > 0) {
        const QString recoveryKey = recoveryPrefix + QString::number(QDateTime::currentMSecsSinceEpoch());
        const bool kept = co_await store->setString(recoveryKey, *text);
        if (!self)
            co_return;
        m_loadWarning = damagedWarning;
        // Until the damaged text is safe elsewhere, the list it came in is not overwritten.
        m_unreadable = !kept;
    }
    m_items = std::move(loaded);
    emit changed();
}

QCoro::Task<> LyricsLibrary::_persist()
{
    QStringList records;
    records.reserve(m_items.size());
    for (const SavedLyric &lyric : std::as_const(m_items))
        records << lyric.toJson();
    QString snapshot = QStringLiteral("{\"version\":2,\"items\":") + OrderedJson::array(records) + u'}';
    const bool keepBackup = m_loadWarning.has_value();
    const bool refused = m_unreadable;
    return m_chain.enqueue([snapshot = std::move(snapshot), keepBackup, refused]() -> QCoro::Task<> {
        if (refused)
            throw ApiException(saveFailed);
        PreferencesStore *store = co_await Preferences::obtain();
        if (!keepBackup) {
            const std::optional<QString> previous = co_await store->getString(listKey);
            if (previous && !co_await store->setString(backupKey, *previous))
                throw ApiException(saveFailed);
        }
        if (!co_await store->setString(listKey, snapshot))
            throw ApiException(saveFailed);
    });
}

QCoro::Task<> LyricsLibrary::change(QList<SavedLyric> before)
{
    QPointer self(this);
    try {
        co_await _persist();
    } catch (...) {
        if (self)
            m_items = std::move(before);
        throw;
    }
    if (self)
        emit changed();
}

QCoro::Task<> LyricsLibrary::upsert(SavedLyric lyric)
{
    QList<SavedLyric> before = m_items;
    const auto same = std::find_if(m_items.begin(), m_items.end(), [&](const SavedLyric &l) { return l.id == lyric.id; });
    if (same != m_items.end())
        *same = std::move(lyric);
    else
        m_items.prepend(std::move(lyric));
    co_await change(std::move(before));
}

QCoro::Task<> LyricsLibrary::remove(QString id)
{
    QList<SavedLyric> before = m_items;
    m_items.removeIf([&](const SavedLyric &l) { return l.id == id; });
    co_await change(std::move(before));
}
