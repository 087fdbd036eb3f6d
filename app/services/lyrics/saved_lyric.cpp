/*
 * Turns one stored lyric project into a SavedLyric and back into compact JSON, and edits its list
 * of songs. Reading is strict about the lyric text, the optional text members and the list type of
 * "songs", which throw FormatError, and lenient about the timestamp and title, which fall back to
 * defaults. Song entries are ordered key and text pairs, so keys this code does not know survive a
 * read and a write.
 */
#include "services/lyrics/saved_lyric.h"

#include "core/api_exception.h"

#include <QCoreApplication>
#include <cmath>

using OrderedJson::Value;

std::optional<QString> SongEntry::value(const QString &key) const
{
    for (const auto &[name, text] : fields) {
        if (name == key)
            return text;
    }
    return std::nullopt;
}

// Replaces in place, so a key keeps its position; a new key goes to the end.
void SongEntry::set(const QString &key, const QString &text)
{
    for (auto &[name, stored] : fields) {
        if (name == key) {
            stored = text;
            return;
        }
    }
    fields.append({key, text});
}

namespace {

// A member that must be text when present; null counts as absent.
std::optional<QString> optionalText(const Value &record, const QString &key)
{
    const Value *member = record.member(key);
    if (!member || member->type == Value::Type::null)
        return std::nullopt;
    if (!member->isText())
        throw FormatError(QStringLiteral("\"%1\" is not text").arg(key));
    return member->text;
}

// The member's text form as a whole decimal number; anything else is 0.
qint64 timestamp(const Value *member)
{
    if (!member)
        return 0;
    // 1700000000000 passes as it is, while 12.5 gives 0.
    if (member->type == Value::Type::number) {
        const double n = member->number;
        // The text form of a number with a fraction is no integer; a huge one has no exact form.
        return std::floor(n) == n && std::abs(n) < 9.0e15 ? qint64(n) : 0;
    }
    bool ok = false;
    const qint64 parsed = member->textForm().value_or(QString()).toLongLong(&ok, 10);
    return ok ? parsed : 0;
}

} // namespace

SavedLyric SavedLyric::fromJson(const Value &record)
{
    if (!record.isObject())
        throw FormatError(QStringLiteral("Not an object"));
    const Value *text = record.member(QStringLiteral("text"));
    if (!text || !text->isText() || text->text.trimmed().isEmpty())
        throw FormatError(QStringLiteral("Missing lyrics"));
    SavedLyric lyric;
    lyric.text = text->text;
    lyric.ts = timestamp(record.member(QStringLiteral("ts")));
    // `ts` must be read before this: a record with ts 1700000000000 and no "id" gets the id
    // "1700000000000".
    lyric.id = optionalText(record, QStringLiteral("id")).value_or(QString::number(lyric.ts));
    const Value *title = record.member(QStringLiteral("title"));
    lyric.title = title ? title->textForm().value_or(QCoreApplication::translate("SavedLyric", "Versuri")) : QCoreApplication::translate("SavedLyric", "Versuri");
    lyric.translation = optionalText(record, QStringLiteral("translation"));
    lyric.coverPath = optionalText(record, QStringLiteral("coverPath"));
    if (const Value *songs = record.member(QStringLiteral("songs")); songs && songs->type != Value::Type::null) {
        if (!songs->isList())
            throw FormatError(QStringLiteral("\"songs\" is not a list"));
        for (const Value &song : songs->items) {
            // An entry that is no object is dropped without rejecting the whole project.
            if (!song.isObject())
                continue;
            SongEntry entry;
            // Every member is kept as text, so a number comes back from `toJson` as a quoted
            // string.
            for (const auto &[key, value] : song.members)
                entry.fields.append({key, value.textForm().value_or(QStringLiteral("null"))});
            lyric.songs.append(std::move(entry));
        }
    }
    return lyric;
}

QString SavedLyric::toJson() const
{
    using OrderedJson::quote;
    // Keeps an absent text (null) apart from an empty one ("").
    const auto optional = [](const std::optional<QString> &text) { return text ? quote(*text) : QStringLiteral("null"); };
    QStringList songList;
    for (const SongEntry &song : songs) {
        QStringList members;
        for (const auto &[key, value] : song.fields)
            members << quote(key) + u':' + quote(value);
        songList << u'{' + members.join(u',') + u'}';
    }
    return QStringLiteral("{\"id\":") + quote(id) + QStringLiteral(",\"title\":") + quote(title)
        + QStringLiteral(",\"text\":") + quote(text) + QStringLiteral(",\"ts\":") + QString::number(ts)
        + QStringLiteral(",\"translation\":") + optional(translation) + QStringLiteral(",\"coverPath\":")
        + optional(coverPath) + QStringLiteral(",\"songs\":") + OrderedJson::array(songList) + u'}';
}

// Identity, timestamp, cover and songs carry over. The translation is replaced even by none, so a
// caller that wants to keep it must pass it again.
SavedLyric SavedLyric::copyWith(QString newText, QString newTitle, std::optional<QString> newTranslation) const
{
    SavedLyric changed = *this;
    changed.text = std::move(newText);
    changed.title = std::move(newTitle);
    changed.translation = std::move(newTranslation);
    return changed;
}

// The pointer leads into `songs`: use it before the list is changed again. An entry without a
// "url" matches no address, not even an empty one.
SongEntry *SavedLyric::song(const QString &url)
{
    for (SongEntry &entry : songs) {
        if (entry.value(QStringLiteral("url")) == url)
            return &entry;
    }
    return nullptr;
}

void SavedLyric::addSong(const QString &title, const QString &url)
{
    // The title already stored wins over the new one.
    if (song(url))
        return;
    SongEntry entry;
    entry.set(QStringLiteral("title"), title);
    entry.set(QStringLiteral("url"), url);
    songs.append(std::move(entry));
}

void SavedLyric::setSongPath(const QString &url, const QString &path, const QString &title)
{
    // Guarantees that the lookup on the next line finds an entry, so its result needs no null
    // check. A second call for the same address overwrites the path.
    addSong(title, url);
    song(url)->set(QStringLiteral("path"), path);
}
