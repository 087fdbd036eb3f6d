/*
 * Turns a transfer record into the JSON text it is stored as and back again, and makes the ids of
 * new ones. Kinds are written and looked up through one set of names, so both directions share a
 * spelling. A kind or format with no match is set aside when read and written back in place of the
 * known name. Reading refuses the whole record when its id, link or name is not a text, yet
 * forgives damaged tags. Progress and the error text are not written, so a record read back starts
 * without them.
 */
#include "services/downloads/transfer.h"

#include "core/ordered_json.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QVariant>

// These texts are the stored form. fromJson looks for "done" by the same spelling, so changing it
// here alone would bring finished transfers back paused.
QString transferStateName(TransferState state)
{
    switch (state) {
    case TransferState::queued: return QStringLiteral("queued");
    case TransferState::preparing: return QStringLiteral("preparing");
    case TransferState::downloading: return QStringLiteral("downloading");
    case TransferState::converting: return QStringLiteral("converting");
    case TransferState::paused: return QStringLiteral("paused");
    case TransferState::failed: return QStringLiteral("failed");
    case TransferState::cancelled: return QStringLiteral("cancelled");
    case TransferState::done: return QStringLiteral("done");
    }
    return {};
}

QString transferKindName(TransferKind kind)
{
    switch (kind) {
    case TransferKind::http: return QStringLiteral("http");
    case TransferKind::localAudio: return QStringLiteral("localAudio");
    case TransferKind::youtube: return QStringLiteral("youtube");
    case TransferKind::youtubePreview: return QStringLiteral("youtubePreview");
    case TransferKind::ytDlp: return QStringLiteral("ytDlp");
    }
    return {};
}

// Compares against transferKindName for each kind listed. A kind left out of this list would still
// be written by name, but come back as a foreign one and run as a plain download.
std::optional<TransferKind> transferKindFromName(const QString &name)
{
    for (TransferKind kind : {TransferKind::http, TransferKind::localAudio, TransferKind::youtube, TransferKind::youtubePreview,
                              TransferKind::ytDlp}) {
        if (transferKindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

QString Transfer::newId()
{
    // The clock counts milliseconds, so this part ends in three zeros; ids made within the same
    // millisecond differ only by the random number.
    const qint64 micros = QDateTime::currentMSecsSinceEpoch() * 1000;
    return QString::number(micros) + QString::number(QRandomGenerator::system()->generate());
}

namespace {

// An empty optional is written as null, so its key stays in the record; an empty text stays a text
// and is read back as one.
QJsonValue optionalText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Absent and null both read as "no value"; any other non-text type is a damaged record.
bool readOptionalText(const QJsonObject &json, const QString &key, std::optional<QString> *out)
{
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isString())
        return false;
    *out = v.toString();
    return true;
}

bool isInteger(const QJsonValue &v)
{
    // isDouble holds for any JSON number, so the variant's type tells whole ones apart: 320
    // passes, 320.5 does not.
    return v.isDouble() && v.toVariant().typeId() == QMetaType::LongLong;
}

} // namespace

QString Transfer::toJson() const
{
    OrderedJson::Members members{
        {QStringLiteral("id"), id},
        {QStringLiteral("url"), url},
        {QStringLiteral("name"), name},
        {QStringLiteral("state"), transferStateName(state)},
        {QStringLiteral("path"), optionalText(path)},
        {QStringLiteral("part"), optionalText(part)},
        {QStringLiteral("remoteId"), optionalText(remoteId)},
        {QStringLiteral("etag"), optionalText(etag)},
        {QStringLiteral("kind"), foreignKind.value_or(transferKindName(kind))},
        {QStringLiteral("format"), foreignFormat.value_or(audioFormatName(format))},
        {QStringLiteral("bitrate"), QJsonValue(qint64(bitrate))},
        {QStringLiteral("inputReady"), inputReady},
    };
    if (tags) {
        QJsonObject written{{QStringLiteral("title"), tags->title}, {QStringLiteral("artist"), tags->artist}};
        if (!tags->album.isEmpty())
            written.insert(QStringLiteral("album"), tags->album);
        // Track 0 stands for no track number; leaving it out reads back as the same 0.
        if (tags->track > 0)
            written.insert(QStringLiteral("track"), tags->track);
        if (!tags->cover.isEmpty())
            written.insert(QStringLiteral("cover"), tags->cover);
        members.emplace_back(QStringLiteral("tags"), written);
    }
    return OrderedJson::object(members);
}

std::optional<Transfer> Transfer::fromJson(const QJsonObject &json)
{
    Transfer read;
    Transfer *t = &read;
    const QJsonValue id = json.value(QStringLiteral("id"));
    const QJsonValue url = json.value(QStringLiteral("url"));
    const QJsonValue name = json.value(QStringLiteral("name"));
    if (!id.isString() || !url.isString() || !name.isString())
        return std::nullopt;
    t->id = id.toString();
    t->url = url.toString();
    t->name = name.toString();

    const QJsonValue kind = json.value(QStringLiteral("kind"));
    const QJsonValue format = json.value(QStringLiteral("format"));
    const QJsonValue bitrate = json.value(QStringLiteral("bitrate"));
    const auto absent = [](const QJsonValue &v) { return v.isUndefined() || v.isNull(); };
    // Absent members keep the struct's defaults, but one of the wrong type rejects the record
    // rather than being replaced by a default.
    if ((!absent(kind) && !kind.isString()) || (!absent(format) && !format.isString())
        || (!absent(bitrate) && !isInteger(bitrate)))
        return std::nullopt;
    if (kind.isString()) {
        if (const auto known = transferKindFromName(kind.toString()))
            t->kind = *known;
        else
            t->foreignKind = kind.toString();
    }
    if (format.isString()) {
        const QString text = format.toString();
        t->format = audioFormatFromText(text);
        // The parsed format must spell back to the very text that was stored; otherwise that text
        // is kept, so the next write does not replace it with the format chosen here.
        if (audioFormatName(t->format) != text)
            t->foreignFormat = text;
    }
    if (!absent(bitrate)) {
        const qint64 value = bitrate.toInteger();
        // Checked before narrowing: 3000000000 is a whole number but above the int maximum of
        // 2147483647, and the cast would change its value.
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return std::nullopt;
        t->bitrate = int(value);
    }
    // Only a literal true counts; a missing member, null, 1 or "true" all read as false.
    t->inputReady = json.value(QStringLiteral("inputReady")) == QJsonValue(true);

    if (!readOptionalText(json, QStringLiteral("path"), &t->path) || !readOptionalText(json, QStringLiteral("part"), &t->part)
        || !readOptionalText(json, QStringLiteral("remoteId"), &t->remoteId)
        || !readOptionalText(json, QStringLiteral("etag"), &t->etag))
        return std::nullopt;

    // Tags that cannot be read are only a file without tags: the transfer itself is sound.
    if (const QJsonValue stored = json.value(QStringLiteral("tags")); stored.isObject()) {
        const QJsonObject o = stored.toObject();
        AudioTags tags{o.value(QStringLiteral("title")).toString(), o.value(QStringLiteral("artist")).toString(),
                       o.value(QStringLiteral("album")).toString(), 0, o.value(QStringLiteral("cover")).toString()};
        const QJsonValue track = o.value(QStringLiteral("track"));
        // Accepts 1 to 99999; with 0, 100000 or 7.5 the track stays 0 and the other tags are still
        // kept.
        if (isInteger(track) && track.toInteger() > 0 && track.toInteger() < 100000)
            tags.track = int(track.toInteger());
        t->tags = tags;
    }

    // A missing or unknown state also lands on paused, never on the struct's default of queued.
    t->state = json.value(QStringLiteral("state")) == QJsonValue(QStringLiteral("done")) ? TransferState::done
                                                                                         : TransferState::paused;
    return read;
}
