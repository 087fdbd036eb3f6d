/*
 * Gets song lyrics, translations and cover pictures from remote services and turns loosely shaped
 * replies into one title-and-text result. generate works down a ladder: the lyrics worker, then a
 * chat endpoint given a detailed prompt, then a plain lyrics endpoint, and a failure reaches the
 * caller from the last step alone. generateFromSource instead asks one given path up to three
 * times, waiting longer after each error. Requests to the worker go through postToWorker on
 * m_worker, the others through m_client. Whatever lyric generate returns has passed through
 * keptAsAsked, which makes sure the user's own opening lines are there.
 */
#include "services/lyrics/lyrics_service.h"

#include "core/api_exception.h"
#include "core/cancel_signal.h"
#include "core/network/api_client.h"
#include "core/ordered_json.h"
#include "core/service_addresses.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <cmath>

Q_LOGGING_CATEGORY(lcLyrics, "sonivra.lyrics")

using namespace std::chrono_literals;

namespace {

// Given to the requests that go through m_client; postToWorker sets no timeout of its own.
constexpr std::chrono::milliseconds lyricTimeout = 90s;
// Lyric requests are not cancelled (a named value: g++ 12 and temporaries in co_await).
const CancelSignal::Ptr uncancelled;

// These texts are functions rather than constants so that tr() runs when the error is raised, in
// the language installed by then, and not during static initialisation.
QString noLyrics() { return LyricsService::tr("Nu am putut genera versurile. Reîncearcă."); }
QString emptyLyrics() { return LyricsService::tr("Serverul nu a returnat versuri. Reîncearcă."); }
QString translationFailed() { return LyricsService::tr("Traducerea a eșuat. Reîncearcă."); }
QString coverFailed() { return LyricsService::tr("Nu am putut genera coperta. Reîncearcă."); }
QString sourceSilent()
{
    // The source's name is translated by itself and put in for %1; it has to stay the same text as
    // the first entry of sources(). The message ends in a space because generateFromSource appends
    // the last error to it.
    return LyricsService::tr("Sursa nu a răspuns (e un serviciu extern instabil). Încearcă din nou sau folosește sursa „%1\". ")
        .arg(LyricsService::tr("Principal"));
}

// A member's value as text; nothing for null or an absent member.
std::optional<QString> textOf(const QJsonObject &object, const QString &key)
{
    return OrderedJson::textOf(object.value(key));
}

bool refused(const QJsonObject &object)
{
    const QJsonValue error = object.value(QStringLiteral("error"));
    const QJsonValue success = object.value(QStringLiteral("success"));
    // Any error member other than null counts as a refusal, whatever its type, but success counts
    // only as a real boolean: {"success": false} is refused, {"success": "false"} is not.
    return !(error.isNull() || error.isUndefined()) || (success.isBool() && !success.toBool());
}

QString withoutReasoning(const QString &text)
{
    // The lazy match ends at the nearest closing tag, so text between two reasoning blocks
    // survives; the option lets a block span several lines. A block that is never closed does not
    // match and stays in the text.
    static const QRegularExpression reasoning(QStringLiteral("<think>.*?</think>"),
                                              QRegularExpression::DotMatchesEverythingOption);
    return QString(text).remove(reasoning).trimmed();
}

} // namespace

LyricsService::LyricsService(ApiClient &client, std::unique_ptr<HttpTransport> worker)
    : m_client(client), m_worker(worker ? std::move(worker) : ApiClient::media())
{
}

LyricsService::~LyricsService() = default;

const QList<LyricsSource> &LyricsService::sources()
{
    // QT_TR_NOOP only marks the names for the translation files: the list holds the untranslated
    // text, and whoever shows a name has to pass it through tr(). The first entry has no path to
    // give to generateFromSource.
    static const QList<LyricsSource> list{
        {QStringLiteral(QT_TR_NOOP("Principal")), QString()},
        {QStringLiteral(QT_TR_NOOP("Versuri RO")), QStringLiteral("/api/ai/lyrics/v1")},
        {QStringLiteral(QT_TR_NOOP("Poet AI")), QStringLiteral("/api/ai/lyrics/v2")},
        {QStringLiteral(QT_TR_NOOP("Compozitor AI")), QStringLiteral("/api/ai/music/lyrics/v4")},
    };
    return list;
}

QString LyricsService::seedModeName(SeedMode mode)
{
    switch (mode) {
    case SeedMode::none: return QStringLiteral("none");
    case SeedMode::keep: return QStringLiteral("keep");
    case SeedMode::inspire: return QStringLiteral("inspire");
    }
    // Reached only by a value outside the enumerators. With no default case above, the compiler
    // can still warn when a new mode is left out of the switch.
    return QStringLiteral("none");
}

// The path is appended to the worker's base address, and an empty one posts to the base itself, as
// askWorker does. The response comes back whatever its status: generateCover checks it, while
// askWorker and translate judge by the body. The arguments are taken by value so that they live in
// the coroutine across its suspension.
QCoro::Task<HttpResponse> LyricsService::postToWorker(QString path, QJsonObject body)
{
    HttpRequest request;
    request.method = "POST";
    request.url = m_client.addresses().lyricsWorkerBase + path;
    request.json = body;
    request.contentType = "application/json";
    // A lyric or a translation is a few kilobytes; a cover picture a few megabytes.
    request.maxBodyBytes = path == QLatin1String("/cover") ? 20 * 1024 * 1024 : 2 * 1024 * 1024;
    co_return co_await m_worker->send(std::move(request));
}

QCoro::Task<LyricsResult> LyricsService::generate(LyricsRequest request)
{
    try {
        // An answer without usable text is an empty optional, not an exception, so it falls
        // through to the chat without a log line.
        if (const std::optional<LyricsResult> found = co_await askWorker(request))
            co_return keptAsAsked(*found, request);
    } catch (...) {
        // Logged and not rethrown: a failing worker must not keep the next step from being tried.
        qCInfo(lcLyrics) << "the lyrics worker gave nothing:" << errorText(std::current_exception());
    }

    try {
        QJsonObject chat{{QStringLiteral("prompt"), promptFor(request)}};
        const QJsonValue reply = co_await m_client.getJson(QStringLiteral("/api/ai/blackbox/chat"), chat, uncancelled, lyricTimeout);
        const QString text = replyText(reply);
        // replyText gives an empty string for a refusal as well as for an unknown shape, so both
        // end at the log line below and go on to the last endpoint.
        if (!text.trimmed().isEmpty()) {
            const LyricsResult parsed = parseReply(text);
            // A reply of nothing but reasoning or a title line is no lyric.
            if (!parsed.lyrics.trimmed().isEmpty())
                co_return keptAsAsked(parsed, request);
        }
        qCInfo(lcLyrics) << "the chat gave no lyric";
    } catch (...) {
        qCInfo(lcLyrics) << "the chat failed:" << errorText(std::current_exception());
    }

    // The last step stands outside any try block: with nothing left to fall back on, its network
    // errors and the two exceptions below go to the caller.
    QJsonObject plain{{QStringLiteral("prompt"), fallbackPromptFor(request)}};
    const QJsonValue reply = co_await m_client.getJson(QStringLiteral("/api/ai/music/lyrics/v1"), plain, uncancelled, lyricTimeout);
    // A bare string would satisfy replyText, but here only an object is accepted. An object that
    // reports an error passes this check, yields empty text and ends as emptyLyrics().
    if (!reply.isObject())
        throw ApiException(noLyrics());
    const QString text = replyText(reply).trimmed();
    if (text.isEmpty())
        throw ApiException(emptyLyrics());
    // The theme stands in when the title is absent or null.
    const QString title = textOf(reply.toObject(), QStringLiteral("title")).value_or(request.theme);
    co_return keptAsAsked(LyricsResult{title, text}, request);
}

QCoro::Task<std::optional<LyricsResult>> LyricsService::askWorker(LyricsRequest request)
{
    QJsonObject body{
        {QStringLiteral("theme"), request.theme},
        {QStringLiteral("language"), request.language},
        {QStringLiteral("mood"), request.mood},
        {QStringLiteral("genre"), request.genre},
        {QStringLiteral("stanzas"), request.stanzas},
        {QStringLiteral("withChorus"), request.withChorus},
        {QStringLiteral("repeatChorus"), request.repeatChorus},
        {QStringLiteral("rhyme"), request.rhyme},
        {QStringLiteral("seedText"), request.seedText},
        {QStringLiteral("seedMode"), seedModeName(request.seedMode)},
    };
    const HttpResponse response = co_await postToWorker(QString(), body);
    const QJsonValue reply = ApiClient::decoded(response.body);
    const QJsonValue text = reply.toObject().value(QStringLiteral("text"));
    // Reading the member before checking for an object does no harm: toObject() of any other JSON
    // value is an empty object, whose members are undefined.
    if (!reply.isObject() || !text.isString() || text.toString().trimmed().isEmpty())
        co_return std::nullopt;
    const QString title = textOf(reply.toObject(), QStringLiteral("title")).value_or(request.theme);
    co_return LyricsResult{title, text.toString().trimmed()};
}

QString LyricsService::promptFor(const LyricsRequest &r)
{
    QStringList lines{
        QStringLiteral("Ești un compozitor de TOP, autor de hituri. Scrie versuri reale, umane, care dau fiori și rămân în cap. "
                       "Reguli: hook (refren) simplu și memorabil; imagini CONCRETE și detalii specifice (nu vorbe goale); "
                       "limbaj de azi, natural; FĂRĂ clișee și rime forțate; ritm cântabil pe un beat modern; un singur fir "
                       "emoțional. NU robotic, NU exagerat, NU \"a inteligență artificială\". Potrivește perfect genul cerut "
                       "(la manele: dragoste, dor, bani, dușmani, loialitate, suflet oriental/lăutăresc, autentic, fără "
                       "caricatură)."),
        QStringLiteral("Limba versurilor: ") + r.language + u'.',
        QStringLiteral("Temă / subiect: ") + r.theme + u'.',
    };
    // "Auto" is compared as literal text and means no line at all, leaving the choice to the
    // model. A translated or differently cased value would be written into the prompt.
    if (r.mood != QLatin1String("Auto"))
        lines << QStringLiteral("Atmosferă / stare: ") + r.mood + u'.';
    if (r.genre != QLatin1String("Auto"))
        lines << QStringLiteral("Gen muzical: ") + r.genre + u'.';
    lines << QStringLiteral("Număr de strofe (verse): ") + QString::number(r.stanzas) + u'.';
    if (r.withChorus)
        lines << QStringLiteral("Include un refren (chorus)")
                     + (r.repeatChorus ? QStringLiteral(" care se REPETĂ identic după fiecare strofă, pentru a suna melodios") : QString())
                     + u'.';
    else
        lines << QStringLiteral("Fără refren.");
    if (r.rhyme)
        lines << QStringLiteral("Folosește rime și un ritm constant, ușor de cântat.");
    const QString seed = r.seedText.trimmed();
    // The quote marks set the user's lines apart from the instructions around them. With an empty
    // seed, or with SeedMode::none, neither branch below uses this text.
    const QString fenced = QStringLiteral("\"\"\"\n") + seed + QStringLiteral("\n\"\"\"");
    if (!seed.isEmpty() && r.seedMode == SeedMode::inspire)
        lines << QStringLiteral("Inspiră-te din următoarele rânduri ca ton și idee, dar rescrie liber (nu le copia textual):") << fenced;
    else if (!seed.isEmpty() && r.seedMode == SeedMode::keep)
        lines << QStringLiteral("Utilizatorul a început deja versurile. PĂSTREAZĂ EXACT aceste rânduri la început, fără să le "
                                "modifici, și continuă natural de acolo:")
              << fenced;
    // The title line and layout asked for here are what parseReply expects, so a change to the
    // "Titlu:" wording has to be made in its pattern too. The leading line break leaves a blank
    // line before the format rules.
    lines << QStringLiteral("\nFormat obligatoriu al răspunsului:")
          << QStringLiteral("Prima linie: \"Titlu: <un titlu scurt>\".")
          << QStringLiteral("Apoi versurile, cu etichete de secțiune între paranteze drepte pe linii separate: [Verse 1], "
                            "[Refren], [Verse 2], [Bridge], etc.")
          << QStringLiteral("NU adăuga explicații, comentarii, note sau text în afara versurilor.");
    return lines.join(u'\n') + u'\n';
}

QString LyricsService::fallbackPromptFor(const LyricsRequest &r)
{
    // The short form is one comma-separated line. Theme "dor", language "română", 3 stanzas with a
    // chorus, mood "Auto" and genre "Manele" give "dor, în limba română, 3 strofe, cu refren,
    // Manele".
    QStringList parts{r.theme, QStringLiteral("în limba ") + r.language, QString::number(r.stanzas) + QStringLiteral(" strofe")};
    if (r.withChorus)
        parts << QStringLiteral("cu refren");
    if (r.mood != QLatin1String("Auto"))
        parts << r.mood;
    if (r.genre != QLatin1String("Auto"))
        parts << r.genre;
    // The seed goes in whatever the seed mode, without an order to keep it word for word; for
    // SeedMode::keep, keptAsAsked sees to that afterwards.
    if (!r.seedText.trimmed().isEmpty())
        parts << QStringLiteral("pornind de la: ") + r.seedText.trimmed();
    return parts.join(QStringLiteral(", "));
}

LyricsResult LyricsService::parseReply(const QString &reply)
{
    // Takes "Titlu" or "Title" in any case, followed by a colon or a hyphen. The separator is
    // required, so a first verse that merely begins with the word is not taken for a title.
    static const QRegularExpression titleLine(QStringLiteral(R"(^(?:titlu|title)\s*[:\-]\s*(.+)$)"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Reasoning goes first, since it would otherwise occupy the first line, the only one where a
    // title is looked for.
    const QString cleaned = withoutReasoning(reply);
    const QStringList lines = cleaned.split(u'\n');
    LyricsResult result;
    // first() has an element even for an empty reply, because splitting an empty string gives a
    // list of one empty string.
    const QRegularExpressionMatch match = titleLine.match(lines.first().trimmed());
    if (match.hasMatch()) {
        QString title = match.captured(1);
        // Straight and curly quotes are taken off each end separately, one at most. The reply
        // `Titlu: "Dor"` followed by "[Verse 1]" gives the title Dor and lyrics that start at
        // [Verse 1].
        if (title.startsWith(u'"') || title.startsWith(QChar(0x201C)))
            title.remove(0, 1);
        if (title.endsWith(u'"') || title.endsWith(QChar(0x201D)))
            title.chop(1);
        result.title = title.trimmed();
        result.lyrics = lines.mid(1).join(u'\n').trimmed();
    } else {
        result.lyrics = cleaned;
    }
    // Covers both a reply without a title line and a title that was nothing but quotes.
    if (result.title.isEmpty())
        result.title = LyricsService::tr("Versuri");
    return result;
}

QString LyricsService::replyText(const QJsonValue &reply)
{
    if (reply.isString())
        return reply.toString();
    if (!reply.isObject())
        return {};
    const QJsonObject object = reply.toObject();
    if (refused(object))
        return {};
    // The order of the keys is their priority. A string ends the search at once, while an object
    // is searched by the same rules and passed over if it gives nothing: {"data": {"text": "la
    // la"}} gives "la la". The refusal check applies again at each nested level.
    for (const char *key : {"result", "reply", "response", "text", "data", "lyrics"}) {
        const QJsonValue member = object.value(QLatin1String(key));
        if (member.isString())
            return member.toString();
        if (member.isObject()) {
            const QString nested = replyText(member);
            if (!nested.isEmpty())
                return nested;
        }
    }
    return {};
}

LyricsResult LyricsService::keptAsAsked(LyricsResult result, const LyricsRequest &request)
{
    const QString seed = request.seedText.trimmed();
    // The comparison is exact, so a reply that changed one letter of the seed gets the whole seed
    // put in front. Seed "A" with lyrics "B" becomes "A", a blank line, then "B"; running it again
    // changes nothing.
    if (request.seedMode != SeedMode::keep || seed.isEmpty() || result.lyrics.startsWith(seed))
        return result;
    result.lyrics = seed + QStringLiteral("\n\n") + result.lyrics;
    return result;
}

std::optional<LyricsResult> LyricsService::parseSource(const QJsonValue &reply, const QString &theme)
{
    QString text;
    QString title;
    if (reply.isString()) {
        text = reply.toString();
        title = theme;
    } else if (reply.isObject()) {
        const QJsonObject object = reply.toObject();
        if (refused(object))
            return std::nullopt;
        // Gives the first member that is neither absent nor null, in the order of the keys; later
        // keys are not looked at once one is found.
        const auto firstOf = [](const QJsonObject &in, std::initializer_list<const char *> keys) -> std::optional<QJsonValue> {
            for (const char *key : keys) {
                const QJsonValue v = in.value(QLatin1String(key));
                if (!v.isNull() && !v.isUndefined())
                    return v;
            }
            return std::nullopt;
        };
        if (const auto lyric = firstOf(object, {"lyrics", "lyric", "result", "songLyrics", "text"})) {
            if (lyric->isObject()) {
                const auto inner = firstOf(lyric->toObject(), {"text", "lyrics", "lyric"});
                // A nested lyric is followed one level down only, unlike the recursion in
                // replyText.
                text = inner ? OrderedJson::textOf(*inner).value_or(QString()) : QString();
            } else {
                text = OrderedJson::textOf(*lyric).value_or(QString());
            }
        }
        const auto named = firstOf(object, {"title", "songName"});
        title = (named ? OrderedJson::textOf(*named).value_or(theme) : theme).trimmed();
    } else {
        return std::nullopt;
    }
    text = withoutReasoning(text);
    // Checked after the reasoning is removed, so a reply of reasoning alone counts as unusable and
    // generateFromSource tries again.
    if (text.isEmpty())
        return std::nullopt;
    return LyricsResult{title.isEmpty() ? LyricsService::tr("Versuri") : title, text};
}

QCoro::Task<LyricsResult> LyricsService::generateFromSource(QString path, QString theme, QString language)
{
    const QString prompt = QStringLiteral("versuri în limba ") + language + QStringLiteral(" despre: ") + theme.trimmed();
    // Read once, so the waits of one call share the same unit.
    const auto unit = retryUnit;
    std::optional<QString> lastError;
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            QJsonObject body{{QStringLiteral("prompt"), prompt}};
            const QJsonValue reply = co_await m_client.getJson(path, body, uncancelled, lyricTimeout);
            if (const std::optional<LyricsResult> found = parseSource(reply, theme))
                co_return *found;
            continue; // unusable without an error: the next attempt at once
        } catch (...) {
            // Only the text is kept here and the wait comes after the handler, because C++ does
            // not allow co_await inside a catch block.
            lastError = errorText(std::current_exception());
        }
        if (attempt < 2) {
            const CancelSignal::Ptr never = CancelSignal::make();
            // The wait doubles: one unit after the first failed attempt, two after the second,
            // none after the third. The signal is made only for this call and nothing here
            // triggers it, so the delay runs its full length.
            co_await cancellableDelay(unit * (1 << attempt), never);
        }
    }
    // Also reached when every attempt answered without usable text; the message then has no error
    // added to it.
    throw ApiException(sourceSilent() + lastError.value_or(QString()));
}

QCoro::Task<QString> LyricsService::translate(QString text, QString to)
{
    QJsonObject body{{QStringLiteral("text"), text}, {QStringLiteral("to"), to}};
    const HttpResponse response = co_await postToWorker(QStringLiteral("/translate"), body);
    const QJsonValue reply = ApiClient::decoded(response.body);
    const QJsonValue translated = reply.toObject().value(QStringLiteral("text"));
    // A missing, non-text or blank translation is an error, so the caller never receives an empty
    // string.
    if (!reply.isObject() || !translated.isString() || translated.toString().trimmed().isEmpty())
        throw ApiException(translationFailed());
    co_return translated.toString().trimmed();
}

QCoro::Task<QByteArray> LyricsService::generateCover(QString prompt)
{
    QJsonObject body{{QStringLiteral("prompt"), prompt}};
    const HttpResponse response = co_await postToWorker(QStringLiteral("/cover"), body);
    const QByteArray &bytes = response.body;
    // An image content type alone is not enough: the body must also begin with these three bytes
    // and hold more than them. An image of another format, or an error page sent with status 200,
    // is therefore refused.
    if (response.status != 200 || !response.header("content-type").toLower().startsWith("image/") || bytes.size() <= 3
        || !bytes.startsWith("\xFF\xD8\xFF"))
        throw ApiException(coverFailed());
    // `bytes` only refers to the local response, so the caller gets a QByteArray of its own that
    // outlives it.
    co_return QByteArray(bytes);
}
