/*
 * Turns a pasted TikTok link into one TiktokResult by asking several sources in turn and stopping
 * at the first that yields media. resolve checks the link, then tries the public resolver, the
 * backend's own TikTok endpoint and the older versioned endpoints. Each reply is parsed into an
 * OrderedJson value and read according to its layout; a reader returns nothing when it finds no
 * usable media, which moves resolve on just as an exception does. Resolver addresses may be
 * relative and are completed on the resolver's base, while the older replies have no fixed layout
 * and are searched by the words around each address.
 */
#include "services/tiktok/tiktok_service.h"

#include "core/api_exception.h"
#include "core/network/api_client.h"
#include "core/network/transport_policy.h"
#include "core/service_addresses.h"
#include "services/tiktok/media_links.h"

#include <algorithm>
#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcTiktok, "sonivra.tiktok")

namespace {

const QString mainDomain = QStringLiteral("tiktok.com");
QString invalidLink() { return TiktokService::tr("Introdu un link TikTok HTTPS valid."); }
QString nothingFound() { return TiktokService::tr("Nu am putut analiza linkul TikTok acum. Mai încearcă. "); }

// One pair of parentheses around a reason: one with its own ("… (HTTP 500).") says it with a comma.
QString bracketed(QString reason)
{
    // The order matters: the opening bracket must become a comma before stray brackets are
    // removed. "Eroare (HTTP 500)." turns into "Eroare, HTTP 500)." and ends as "(Eroare, HTTP
    // 500.)".
    reason.replace(QStringLiteral(" ("), QStringLiteral(", "));
    reason.remove(u'(');
    reason.remove(u')');
    return u'(' + reason + u')';
}

// The resolver is another host than the backend: HTTPS only, and it is asked for JSON.
void resolverRule(const QUrl &url, QList<QPair<QByteArray, QByteArray>> &headers)
{
    // An exact comparison is enough, because QUrl stores the scheme in lower case.
    if (url.scheme() != QLatin1String("https"))
        throw ApiException(TiktokService::tr("Conexiunea necesită HTTPS."));
    headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
}

std::optional<QString> textOf(const OrderedJson::Value *value)
{
    // A missing member arrives as a null pointer and leaves as no value, so a lookup and its
    // conversion can be chained without a check between them.
    return value ? value->textForm() : std::nullopt;
}

std::optional<QString> textOf(const OrderedJson::Value &object, const char *key)
{
    return textOf(object.member(QString::fromLatin1(key)));
}

std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

// The resolver transport is bound to the resolver's base address, which is why fromResolver can
// ask for the bare path "/api/". The backend client is kept by reference and has to outlive the
// service.
TiktokService::TiktokService(ApiClient &backend, Limits limits)
    : m_resolver(std::make_unique<HttpTransport>(backend.addresses().tiktokResolverBase,
                                                 HttpTimeouts{.connect = limits.resolverConnect, .receive = limits.resolverReceive},
                                                 resolverRule)),
      m_media(ApiClient::media()), m_backend(backend)
{
}

TiktokService::~TiktokService() = default;

QString TiktokService::absoluteAddress(const std::optional<QString> &address) const
{
    if (!address || address->isEmpty())
        return QString();
    if (address->startsWith(QLatin1String("http")))
        return *address;
    // The two parts are joined as they are, so the slash between them has to come from one of
    // them: "/video/1.mp4" is simply appended to the base.
    return m_backend.addresses().tiktokResolverBase + *address;
}

std::optional<TiktokResult> TiktokService::fromResolverData(const OrderedJson::Value &d) const
{
    TiktokResult result;
    if (const auto *images = d.member(QStringLiteral("images")); images && images->isList()) {
        // An entry with no text form, or an empty one, becomes empty text in absoluteAddress and
        // is skipped, so isSlideshow is not made true by an address that leads nowhere.
        for (const auto &image : images->items) {
            if (const QString address = absoluteAddress(image.textForm()); !address.isEmpty())
                result.images << address;
        }
    }
    if (const auto *author = d.member(QStringLiteral("author")); author && author->isObject()) {
        result.author = textOf(*author, "nickname");
        if (!result.author)
            result.author = textOf(*author, "unique_id");
    }
    const auto orElse = [](std::optional<QString> first, std::optional<QString> second) { return first ? first : second; };
    // An empty "hdplay" hides nothing: the plain "play" is taken then.
    const auto hd = textOf(d, "hdplay");
    const QString video = absoluteAddress(hd && !hd->isEmpty() ? hd : textOf(d, "play"));
    const QString watermarked = absoluteAddress(textOf(d, "wmplay"));
    // The pointer is tested before use because the keyed textOf takes its object by reference and
    // cannot stand for a missing one.
    const auto *musicInfo = d.member(QStringLiteral("music_info"));
    const QString audio = absoluteAddress(orElse(textOf(d, "music"), musicInfo ? textOf(*musicInfo, "play") : std::nullopt));
    // The watermarked video is media too: when it is all there is, the user still gets the post.
    if (video.isEmpty() && watermarked.isEmpty() && audio.isEmpty() && result.images.isEmpty())
        return std::nullopt;
    // Trimming comes before the empty test, so a title made of spaces also falls back to "TikTok".
    const QString title = textOf(d, "title").value_or(QString()).trimmed();
    result.title = title.isEmpty() ? QStringLiteral("TikTok") : title;
    result.cover = TransportPolicy::outsideAddress(absoluteAddress(orElse(textOf(d, "cover"), textOf(d, "origin_cover"))));
    result.noWatermark = nonEmpty(video);
    result.watermark = nonEmpty(watermarked);
    result.audio = nonEmpty(audio);
    return result;
}

// Narrows the reply to the part holding the media, collects its addresses, splits them into slides
// and the rest, and lets pickUrl choose from the rest by their words. Title and author are looked
// up separately and cannot make an answer by themselves.
std::optional<TiktokResult> TiktokService::fromBackendReply(const OrderedJson::Value &m) const
{
    const OrderedJson::Value *root = m.member(QStringLiteral("result"));
    // A null member counts as missing: {"result": null, "data": {…}} is read from "data". After
    // both tests root is never null, and root == &m means that no wrapper was found.
    if (!root || root->type == OrderedJson::Value::Type::null)
        root = m.member(QStringLiteral("data"));
    if (!root || root->type == OrderedJson::Value::Type::null)
        root = &m;
    const QList<UrlCandidate> candidates = collectUrls(*root);
    if (candidates.isEmpty())
        return std::nullopt;

    // A slideshow says so by its own keys: its pictures stand in a list of their own. Those, and
    // thumbnail-like keys, never name the video.
    static const QStringList slideKeys{QStringLiteral("images"), QStringLiteral("image_post"), QStringLiteral("imagepost"),
                                       QStringLiteral("photos"), QStringLiteral("slides")};
    // Whole words are compared rather than parts of them, so the key "slides" marks a slide while
    // "slides_count" does not.
    const auto inSlides = [](const UrlCandidate &candidate) {
        const QStringList keys = candidate.context.split(u' ', Qt::SkipEmptyParts);
        return std::any_of(slideKeys.begin(), slideKeys.end(), [&keys](const QString &key) { return keys.contains(key); });
    };
    QList<UrlCandidate> others;
    QStringList slides;
    for (const UrlCandidate &candidate : candidates) {
        // A slide is kept once, at its first place, which preserves the order of the pictures.
        // Repeats among the others stay, since the same address may stand under different keys and
        // pickUrl judges each by its own context.
        if (!inSlides(candidate))
            others << candidate;
        else if (!slides.contains(candidate.url))
            slides << candidate.url;
    }
    // Take two ".mp4" addresses with no other matching words: one under "hdplay" scores 15, for
    // "hdplay", "hd" and "play", and one under "play" scores 5, so the first wins. One under
    // "wmplay" is ruled out before any scoring.
    const auto video = pickUrl(others,
                               {".jpg", ".jpeg", ".png", ".webp", "cover", "avatar", ".mp3", "music", "watermark", "wmplay",
                                "thumb", "poster"},
                               {".mp4", "video", "play"}, {"nowatermark", "no_watermark", "nowm", "hdplay", "hd", "play"});
    // "music" and ".mp3" are wanted here but bar an address from being the video, so an address
    // with either word cannot be chosen for both.
    const auto audio = pickUrl(others, {"cover", "avatar", ".jpg", ".png"}, {".mp3", "music", "audio", ".m4a"},
                               {"mp3", "music", "audio"});
    // Without a list of its own, pictures make a slideshow only when no video was found: a video
    // post's reply carries thumbnails too.
    QStringList images = slides;
    // The loop gets an empty list when slides or a video were found. Having found audio does not
    // stop it, so a slideshow can keep its sound.
    for (const UrlCandidate &candidate : slides.isEmpty() && !video ? candidates : QList<UrlCandidate>()) {
        const QString text = candidate.matchText();
        const bool picture = text.contains(QLatin1String(".jpg")) || text.contains(QLatin1String(".jpeg"))
            || text.contains(QLatin1String(".webp"));
        if (picture && !text.contains(QLatin1String("avatar")) && !text.contains(QLatin1String("cover"))
            && !images.contains(candidate.url))
            images << candidate.url;
    }
    // The author may be plain text or an object. In an object the first of the three keys with a
    // text form wins, so {"unique_id": "ana"} gives "ana".
    const auto authorIn = [](const OrderedJson::Value &value) -> std::optional<QString> {
        const auto *who = value.isObject() ? value.member(QStringLiteral("author")) : nullptr;
        if (who && who->isText())
            return nonEmpty(who->text.trimmed());
        if (who && who->isObject()) {
            for (const char *key : {"nickname", "unique_id", "username"}) {
                if (auto name = textOf(*who, key))
                    return name;
            }
        }
        return std::nullopt;
    };
    if (!video && !audio && images.isEmpty())
        return std::nullopt;
    TiktokResult result;
    // Some endpoints put the post's title and author beside their list of media rather than in it.
    // Only the reply's own keys: what is nested elsewhere (the music's title) names something else.
    std::optional<QString> title = findTitle(*root);
    for (const char *key : {"title", "desc"}) {
        // When root is the reply itself, findTitle has already looked at these keys, so the second
        // look is only for a wrapped reply.
        if (!title && root != &m)
            title = nonEmpty(textOf(m, key).value_or(QString()).trimmed());
    }
    result.title = title.value_or(QStringLiteral("TikTok"));
    result.author = authorIn(*root);
    if (!result.author && root != &m)
        result.author = authorIn(m);
    // root can also be a list, which has no "cover" member to ask for.
    if (root->isObject())
        result.cover = TransportPolicy::outsideAddress(textOf(*root, "cover"));
    result.noWatermark = video;
    result.audio = audio;
    result.images = images;
    return result;
}

// Transport failures leave as exceptions, and a reply without a "data" object gives nothing;
// resolve takes either as the cue for the next source. The link is taken by value because a
// reference could dangle while the coroutine is suspended.
QCoro::Task<std::optional<TiktokResult>> TiktokService::fromResolver(QString link)
{
    HttpRequest request;
    request.url = QStringLiteral("/api/");
    request.query = {{QStringLiteral("url"), link}};
    request.maxBodyBytes = 4 * 1024 * 1024; // a description of one post
    const HttpResponse reply = co_await m_resolver->send(std::move(request));
    // data points into body, so body has to stay alive until the result has been built.
    const auto body = OrderedJson::parse(reply.body);
    const OrderedJson::Value *data = body ? body->member(QStringLiteral("data")) : nullptr;
    if (!data || !data->isObject())
        co_return std::nullopt;
    co_return fromResolverData(*data);
}

QCoro::Task<std::optional<TiktokResult>> TiktokService::fromBackendEndpoint(QString link)
{
    HttpRequest request;
    request.url = m_backend.addresses().appApiBase + QStringLiteral("/tiktok");
    request.query = {{QStringLiteral("url"), link}};
    request.maxBodyBytes = 4 * 1024 * 1024;
    const HttpResponse reply = co_await m_media->send(std::move(request));
    const auto body = OrderedJson::parse(reply.body);
    if (!body || !body->isObject())
        co_return std::nullopt;
    const QString video = textOf(*body, "no_watermark").value_or(QString());
    QStringList images;
    if (const auto *list = body->member(QStringLiteral("images")); list && list->isList()) {
        for (const auto &image : list->items)
            images << image.textForm().value_or(QString());
    }
    // Audio alone is not an answer here, unlike in the other two readers: without a video or
    // images the older endpoints get their turn.
    if (video.isEmpty() && images.isEmpty())
        co_return std::nullopt;
    TiktokResult result;
    result.title = textOf(*body, "title").value_or(QStringLiteral("TikTok"));
    result.author = textOf(*body, "author");
    result.cover = TransportPolicy::outsideAddress(textOf(*body, "cover"));
    result.audio = textOf(*body, "audio");
    result.noWatermark = nonEmpty(video);
    result.images = images;
    co_return result;
}

bool TiktokService::isPlatformHost(const QString &link)
{
    const QString host = QUrl(link).host().toLower();
    // The dot belongs to the suffix, so "vm.tiktok.com" matches and "nottiktok.com" does not.
    return host == mainDomain || host.endsWith(u'.' + mainDomain);
}

QCoro::Task<TiktokResult> TiktokService::resolve(QString text)
{
    const QString link = text.trimmed();
    // Strict mode rejects malformed text that QUrl's default mode would try to repair.
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || !isPlatformHost(link))
        throw ApiException(invalidLink());

    // A failure of this source or the next is only logged. The following request starts after the
    // handler, since C++ does not allow co_await inside a catch block.
    try {
        if (auto found = co_await fromResolver(link))
            co_return std::move(*found);
    } catch (...) {
        qCInfo(lcTiktok) << "public resolver:" << errorText(std::current_exception());
    }
    try {
        if (auto found = co_await fromBackendEndpoint(link))
            co_return std::move(*found);
    } catch (...) {
        qCInfo(lcTiktok) << "backend TikTok endpoint:" << errorText(std::current_exception());
    }

    ApiClient &backend = m_backend;
    const CancelSignal::Ptr noCancel; // named: g++ 12 destroys a temporary inside co_await twice
    // Holds the newest failure among the versioned endpoints. A version that answers without media
    // leaves it alone, so if "v2" fails and the later ones find nothing, the user reads the reason
    // from "v2".
    std::optional<QString> lastFailure;
    for (const char *version : {"v1", "v2", "v3", "v4", "v7"}) {
        try {
            const QString path = QStringLiteral("/api/download/tiktok/") + QLatin1String(version);
            // Built anew in each round, because the call below moves it away.
            QJsonObject body{{QStringLiteral("url"), link}};
            const QByteArray reply = co_await backend.getJsonBody(path, std::move(body), noCancel, std::chrono::seconds(60));
            const auto parsed = OrderedJson::parse(reply);
            if (parsed && parsed->isObject()) {
                if (auto found = fromBackendReply(*parsed))
                    co_return std::move(*found);
            }
        } catch (...) {
            lastFailure = errorText(std::current_exception());
        }
    }
    // The general message ends in a space, so the bracketed reason can follow it directly.
    throw ApiException(nothingFound() + (lastFailure ? bracketed(*lastFailure) : QString()));
}
