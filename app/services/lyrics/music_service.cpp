/*
 * Starts song jobs on two backend routes, one from lyrics and a style, the other from lyrics and a
 * reference recording, and polls until songs appear. A start is refused while a stored job exists;
 * otherwise the job is sent, recorded in the preferences and followed by one shared loop, which
 * drops the record once the songs have been handed over. Resuming reads that record and enters the
 * same loop. The key and token that requests carry are renewed from replies, and a cancel signal
 * made for each start or resume links the stop command to the running work.
 */
#include "services/lyrics/music_service.h"

#include "core/api_exception.h"
#include "core/network/api_client.h"
#include "core/network/transport_policy.h"
#include "core/ordered_json.h"
#include "core/preferences.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

using namespace std::chrono_literals;

namespace {

// These names are where the values live in the preferences. Changing one leaves an earlier key,
// token or unfinished job unread.
const QString keyKey = QStringLiteral("deepsongKey");
const QString coverTokenKey = QStringLiteral("coverSessionV1");
const QString pendingKey = QStringLiteral("pendingSongV1");
const QString v29 = QStringLiteral("/api/ai/music/v29");
const QString v37 = QStringLiteral("/api/ai/music/v37");
QString busy() { return MusicService::tr("Ai o melodie în curs. Reia urmărirea înainte de o nouă generare."); }
QString stopped() { return MusicService::tr("Urmărire oprită. Poți reveni mai târziu."); }

// A member turned to text; an empty text counts as none.
std::optional<QString> textMember(const QJsonValue &object, const QString &key)
{
    // Callers may pass any reply as it came: one that is not an object simply has no text.
    if (!object.isObject())
        return std::nullopt;
    const std::optional<QString> text = OrderedJson::textOf(object.toObject().value(key));
    return text && !text->isEmpty() ? text : std::nullopt;
}

// The first of these members with a usable text.
std::optional<QString> firstText(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    // The order of the keys is the order of preference, and a key with an empty text is passed
    // over for the next one.
    for (const char *key : keys) {
        if (auto text = textMember(object, QLatin1String(key)))
            return text;
    }
    return std::nullopt;
}

bool isHttpsWithHost(const QString &address) { return TransportPolicy::outsideAddress(address).has_value(); }

QString reasonOf(const QJsonValue &reply, const QString &otherwise)
{
    // The backend's own error text wins over the caller's general message.
    return textMember(reply, QStringLiteral("error")).value_or(otherwise);
}

} // namespace

MusicService::MusicService(ApiClient &client, PreferencesStore &store) : m_client(client), m_store(store) {}

// Each piece of work gets its own signal. With a signal that had already been cancelled, the
// polling loop would throw at its first check.
CancelSignal::Ptr MusicService::freshSignal()
{
    m_cancel = CancelSignal::make();
    return m_cancel;
}

// Stops the following only. The stored record stays, so resume can pick the job up; dismissPending
// is what drops it.
void MusicService::cancel() { m_cancel->cancel(MusicService::tr("Urmărire oprită")); }

QCoro::Task<std::optional<QJsonObject>> MusicService::pending()
{
    PreferencesStore *store = &m_store;
    const std::optional<QString> text = co_await store->getString(pendingKey);
    if (!text)
        co_return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    // A damaged record counts as no job, so it does not block a new song.
    if (!doc.isObject())
        co_return std::nullopt;
    co_return doc.object();
}

QCoro::Task<> MusicService::dismissPending()
{
    // The cancel comes first, so that a running loop is told to stop before the record of its job
    // goes.
    cancel();
    PreferencesStore *store = &m_store;
    co_await store->remove(pendingKey);
}

// By the time this runs the job has already started at the backend, so a failed write must not end
// the work. It becomes false, and _poll then warns that the job could not be kept for later.
QCoro::Task<bool> MusicService::writePending(QString record)
{
    try {
        PreferencesStore *store = &m_store;
        co_return co_await store->setString(pendingKey, record);
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<QList<GeneratedSong>> MusicService::keepAndFollow(OrderedJson::Members members, Status status, CancelSignal::Ptr signal,
                                                            Keep keep)
{
    const QString record = OrderedJson::object(members);
    const bool kept = co_await writePending(record);
    // The loop gets the record parsed back from the very text that was stored, so a new job and a
    // resumed one reach _poll in the same form.
    const QJsonObject followed = QJsonDocument::fromJson(record.toUtf8()).object();
    co_return co_await _poll(followed, status, signal, std::move(keep), kept);
}

// Uses only the store it is given and no member, which lets _poll call it with the reference it
// took before its waits.
QCoro::Task<> MusicService::forget(PreferencesStore &store, QString taskId)
{
    const std::optional<QString> text = co_await store.getString(pendingKey);
    if (!text)
        co_return;
    const QJsonObject record = QJsonDocument::fromJson(text->toUtf8()).object();
    // Another job's record may have taken the place during the polling. A loop that followed "a1"
    // and finds "b2" here leaves it alone.
    if (record.value(QStringLiteral("taskId")).toString() == taskId)
        co_await store.remove(pendingKey);
}

// Looks in memory first, then in the preferences, and registers a new key only when neither has
// one. An empty stored key counts as none.
QCoro::Task<QString> MusicService::_ensureKey(CancelSignal::Ptr signal)
{
    if (m_key)
        co_return QString(*m_key);
    PreferencesStore *store = &m_store;
    const std::optional<QString> stored = co_await store->getString(keyKey);
    if (stored && !stored->isEmpty()) {
        m_key = *stored;
        co_return QString(*stored);
    }
    co_return co_await _register(std::move(signal));
}

QCoro::Task<QString> MusicService::_register(CancelSignal::Ptr signal)
{
    QJsonObject body{{QStringLiteral("action"), QStringLiteral("register")}};
    const QJsonValue reply = co_await m_client.getJson(v29, body, signal);
    const std::optional<QString> key = textMember(reply, QStringLiteral("key"));
    if (!key)
        throw ApiException(MusicService::tr("Nu am putut crea o sesiune de generare."));
    // Memory comes before the preferences: if the write throws, the key is still there for the
    // next call.
    m_key = *key;
    PreferencesStore *store = &m_store;
    co_await store->setString(keyKey, *key);
    co_return QString(*key);
}

// Takes over a key that came with a reply, in memory and in the preferences. A reply without one
// leaves the current key as it is.
QCoro::Task<> MusicService::_absorbKey(QJsonValue reply)
{
    const std::optional<QString> key = textMember(reply, QStringLiteral("key"));
    if (!key)
        co_return;
    m_key = *key;
    PreferencesStore *store = &m_store;
    co_await store->setString(keyKey, *key);
}

QCoro::Task<QList<GeneratedSong>> MusicService::createSong(QString lyrics, Status status, QString style, QString title,
                                                         QString projectId, Keep keep)
{
    const CancelSignal::Ptr signal = freshSignal();
    // There is room for one record only. Starting a second job would overwrite the ids needed to
    // find the first, so this check stands before any request.
    if (co_await pending())
        throw ApiException(busy());
    if (status)
        status(MusicService::tr("Pregătesc sesiunea…"));
    const QString key = co_await _ensureKey(signal);
    if (status)
        status(MusicService::tr("Trimit melodia spre generare…"));
    QJsonObject body{{"action", "generate"}, {"key", key},     {"prompt", lyrics},          {"lyrics", lyrics},
                     {"title", title},       {"style", style}, {"instrumental", "false"}};
    const std::optional<std::chrono::milliseconds> limit = 90s;
    // Starting a job is allowed 90 s, against 25 s for one status check.
    QJsonValue reply = co_await m_client.getJson(v29, body, signal, limit);
    // An odd reply becomes an empty object, fails the check below and ends in the same general
    // message as a refusal.
    if (!reply.isObject())
        reply = QJsonObject();
    // Done before the success check, so a key sent along with a refusal is kept too.
    co_await _absorbKey(reply);
    const QJsonValue data = reply.toObject().value(QStringLiteral("data"));
    const std::optional<QString> taskId = textMember(data, QStringLiteral("taskId"));
    // Success must be the JSON value true; 1 or "true" does not pass. Without a task id there
    // would be nothing to poll for.
    if (reply.toObject().value(QStringLiteral("success")) != QJsonValue(true) || !taskId)
        throw ApiException(reasonOf(reply, MusicService::tr("Generarea melodiei a eșuat. Reîncearcă.")));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The provider and taskId are what _poll needs to choose the route and ask for this job. The
    // projectId is added only when there is one.
    OrderedJson::Members record{{"provider", "v29"}, {"taskId", *taskId}, {"title", title}, {"lyrics", lyrics}, {"createdAt", now}};
    if (!projectId.isEmpty())
        record.emplace_back("projectId", projectId);
    co_return co_await keepAndFollow(std::move(record), status, signal, std::move(keep));
}

QCoro::Task<QList<GeneratedSong>> MusicService::createCover(QString lyrics, Status status, QString referenceUrl, QString projectId,
                                                          Keep keep)
{
    const CancelSignal::Ptr signal = freshSignal();
    if (co_await pending())
        throw ApiException(busy());
    // Checked before the status message and the request, so an unusable reference costs no call.
    if (!isHttpsWithHost(referenceUrl))
        throw ApiException(MusicService::tr("Alege un fișier din Bibliotecă sau un link audio HTTPS."));
    if (status)
        status(MusicService::tr("Încarc referința audio…"));
    PreferencesStore *store = &m_store;
    const std::optional<QString> storedToken = co_await store->getString(coverTokenKey);
    QJsonObject body{{"action", "clone"}, {"audio_url", referenceUrl}, {"lyrics", lyrics}};
    // Until a reply has brought a token there is none to send, and the request goes without that
    // member.
    if (storedToken)
        body.insert(QStringLiteral("token"), *storedToken);
    const std::optional<std::chrono::milliseconds> limit = 120s;
    const QJsonValue reply = co_await m_client.getJson(v37, body, signal, limit);
    if (!reply.isObject())
        throw ApiException(MusicService::tr("Cover indisponibil acum."));
    const QJsonObject object = reply.toObject();
    const std::optional<QString> token = OrderedJson::textOf(object.value(QStringLiteral("token")));
    // Saved before the result is examined, so the token survives even when the cover did not
    // start.
    if (token && !token->isEmpty())
        co_await store->setString(coverTokenKey, *token);

    // Finished songs may stand in "songs", in "data" or in the result itself, tried in that order.
    // An empty "songs" array still counts as present, so "data" is not consulted then.
    const QJsonValue result = object.value(QStringLiteral("result"));
    QJsonValue source = result;
    if (result.isObject()) {
        const QJsonObject r = result.toObject();
        if (!r.value(QStringLiteral("songs")).isNull() && !r.value(QStringLiteral("songs")).isUndefined())
            source = r.value(QStringLiteral("songs"));
        else if (!r.value(QStringLiteral("data")).isNull() && !r.value(QStringLiteral("data")).isUndefined())
            source = r.value(QStringLiteral("data"));
    }
    const QList<GeneratedSong> ready = coverSongsOf(source);
    // The backend may answer with finished songs straight away. No record is written then and
    // nothing is polled.
    if (!ready.isEmpty()) {
        if (keep)
            co_await keep(ready);
        co_return ready;
    }

    // The ids stand in the result, or (some replies) beside it.
    const auto id = [&](const QString &key) {
        const std::optional<QString> inResult = textMember(result, key);
        return inResult ? inResult : textMember(reply, key);
    };
    const std::optional<QString> taskId = id(QStringLiteral("task_id"));
    const std::optional<QString> sessionId = id(QStringLiteral("session_id"));
    // All three go into every later status request. The token has to come with this reply; the
    // stored one is not used in its place.
    if (!token || !taskId || !sessionId)
        throw ApiException(reasonOf(reply, MusicService::tr("Cover-ul nu a pornit. Încearcă din nou.")));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The job carries its own token and session id, so a resume asks with these even if a later
    // cover has changed the token in the preferences.
    OrderedJson::Members record{{"provider", "v37"}, {"taskId", *taskId},  {"token", *token}, {"sessionId", *sessionId},
                                {"title", "Melodie inspirată"}, {"lyrics", lyrics}, {"createdAt", now}};
    if (!projectId.isEmpty())
        record.emplace_back("projectId", projectId);
    co_return co_await keepAndFollow(std::move(record), status, signal, std::move(keep));
}

QCoro::Task<QList<GeneratedSong>> MusicService::resume(Status status, Keep keep)
{
    // Read before a new signal is made: with nothing to resume, the current signal stays in place.
    const std::optional<QJsonObject> record = co_await pending();
    if (!record)
        throw ApiException(MusicService::tr("Nu există o melodie în curs."));
    const CancelSignal::Ptr signal = freshSignal();
    // _checkStatus takes the key straight from m_key, which is empty after a restart until it is
    // loaded here. A v37 job needs no key, since its record holds the token.
    if (record->value(QStringLiteral("provider")).toString() != QLatin1String("v37"))
        co_await _ensureKey(signal);
    co_return co_await _poll(*record, status, signal, std::move(keep));
}

// Each round waits, then asks once, so the first answer comes no sooner than one interval after
// the start. An empty list means "not ready yet" and leads to another round. The loop ends with
// songs, a stop, an error or the time limit.
QCoro::Task<QList<GeneratedSong>> MusicService::_poll(QJsonObject record, Status status, CancelSignal::Ptr signal, Keep keep, bool kept)
{
    const QString composing = kept ? MusicService::tr("Se compune melodia… Poți opri urmărirea și reveni mai târziu.")
                                   : MusicService::tr("Se compune melodia… Nu am putut păstra lucrarea pentru mai târziu: "
                                                    "lasă aplicația deschisă până e gata.");
    // Both values are read once, so changing followLimit or pollInterval does not affect a loop
    // already running.
    const auto deadline = std::chrono::steady_clock::now() + followLimit;
    const auto interval = pollInterval;
    PreferencesStore &store = m_store; // the process's: outlives a service gone meanwhile
    const auto stop = [&signal] {
        if (signal->isCancelled())
            throw ApiException(stopped());
    };
    // The limit is tested only between rounds: one begun just before it still finishes its wait
    // and its request, and its songs count.
    while (std::chrono::steady_clock::now() < deadline) {
        stop();
        if (status)
            status(composing);
        try {
            co_await cancellableDelay(interval, signal);
        } catch (...) {
            // Only a cancellation ends the wait early; it is said just below.
        }
        // Repeated after the wait, so a stop during it sends no further request.
        stop();
        const QString taskId = record.value(QStringLiteral("taskId")).toString();
        QList<GeneratedSong> songs;
        // An error other than a cancellation also leaves the loop. The record is not removed on
        // that path, so the job can still be resumed.
        try {
            if (record.value(QStringLiteral("provider")).toString() == QLatin1String("v29"))
                songs = co_await _checkStatus(taskId, signal);
            else
                songs = co_await _v37Status(record.value(QStringLiteral("token")).toString(), taskId,
                                            record.value(QStringLiteral("sessionId")).toString(), signal);
        } catch (const Cancelled &) {
            // A stop that cuts a status request short is still a stop, not a failed song.
            stop();
            // Reached when the request was cancelled although this loop's own signal was not.
            throw;
        }
        if (!songs.isEmpty()) {
            // Songs that nobody took are not thrown away: the job stays to be resumed.
            if (keep)
                co_await keep(songs);
            // The order matters: keep runs first, and if it throws, this step is never reached and
            // the record stays.
            try {
                co_await forget(store, taskId);
            } catch (...) {
                // The songs are kept: a record left behind only offers a resume that finds them again.
            }
            co_return songs;
        }
    }
    // Running out of time is not the end of the job. Its record is left in place, which is why the
    // message points to resuming.
    throw ApiException(MusicService::tr("Melodia încă se generează. Reia urmărirea din ecranul Versuri."));
}

QList<GeneratedSong> MusicService::sunoSongsOf(const QJsonValue &reply)
{
    // A missing or mistyped level turns into an empty object, so any incomplete reply ends as an
    // empty list instead of an error.
    const QJsonValue list =
        reply.toObject().value(QStringLiteral("data")).toObject().value(QStringLiteral("response")).toObject().value(QStringLiteral("sunoData"));
    QList<GeneratedSong> songs;
    for (const QJsonValue element : list.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject song = element.toObject();
        const std::optional<QString> address = firstText(song, {"audioUrl", "sourceAudioUrl", "streamAudioUrl"});
        // An entry that has no address yet is left out. If all are, the list is empty and _poll
        // asks again.
        if (!address || !address->startsWith(QLatin1String("http")))
            continue;
        songs.append({textMember(song, QStringLiteral("title")).value_or(MusicService::tr("Melodie")), *address});
    }
    return songs;
}

// Takes a list of songs or a single song object; anything else gives none. createCover may pass
// the whole result here: one that holds only ids has no address, yields no song and so goes on to
// be polled.
QList<GeneratedSong> MusicService::coverSongsOf(const QJsonValue &value)
{
    QJsonArray elements;
    if (value.isArray())
        elements = value.toArray();
    else if (value.isObject())
        elements.append(value);
    QList<GeneratedSong> songs;
    for (const QJsonValue element : std::as_const(elements)) {
        if (!element.isObject())
            continue;
        const QJsonObject song = element.toObject();
        const std::optional<QString> address = firstText(song, {"audio_url", "audioUrl", "stream_url", "audio_file", "song_url"});
        // One unusable entry does not spoil the others: it is skipped and the rest are returned.
        if (!address || !isHttpsWithHost(*address))
            continue;
        songs.append({textMember(song, QStringLiteral("title")).value_or(MusicService::tr("Melodie inspirată")), *address});
    }
    return songs;
}

QCoro::Task<QList<GeneratedSong>> MusicService::_checkStatus(QString taskId, CancelSignal::Ptr signal)
{
    // The key is read anew for each request, so one absorbed from the previous status reply goes
    // out with the next.
    QJsonObject body{{"action", "status"}, {"key", m_key.value_or(QString())}, {"task_id", taskId}};
    const std::optional<std::chrono::milliseconds> limit = 25s;
    const QJsonValue reply = co_await m_client.getJson(v29, body, signal, limit);
    if (reply.isObject())
        co_await _absorbKey(reply);
    co_return sunoSongsOf(reply);
}

QCoro::Task<QList<GeneratedSong>> MusicService::_v37Status(QString token, QString taskId, QString sessionId, CancelSignal::Ptr signal)
{
    QJsonObject body{{"action", "status"}, {"token", token}, {"task_id", taskId}, {"session_id", sessionId}};
    const std::optional<std::chrono::milliseconds> limit = 25s;
    const QJsonValue reply = co_await m_client.getJson(v37, body, signal, limit);
    // A reply that is no object or has no result gives an empty list, which _poll takes as "not
    // ready yet".
    co_return coverSongsOf(reply.toObject().value(QStringLiteral("result")));
}
