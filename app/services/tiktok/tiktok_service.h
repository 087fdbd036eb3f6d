#pragma once

#include "core/network/http_transport.h"
#include "core/ordered_json.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

class ApiClient;

// What a TikTok post offers: its video (clean, else with the watermark), its audio, or the
// images of a slideshow.
struct TiktokResult {
    QString title;
    std::optional<QString> author;
    std::optional<QString> cover; // may be empty when the public resolver gives none
    std::optional<QString> noWatermark;
    std::optional<QString> watermark;
    std::optional<QString> audio;
    QStringList images;

    bool isSlideshow() const { return !images.isEmpty(); }
};

// How long the public resolver may take; tests shorten them rather than wait.
struct TiktokLimits {
    std::chrono::milliseconds resolverConnect{15'000};
    std::chrono::milliseconds resolverReceive{25'000};
};

// Turns a TikTok post link into a TiktokResult from the first source that gives a usable
// answer: the public resolver, the backend's TikTok endpoint, the backend's older endpoints.
class TiktokService {
    Q_DECLARE_TR_FUNCTIONS(TiktokService)

public:
    // `backend` answers the older endpoints; none: the application's client.
    using Limits = TiktokLimits;
    explicit TiktokService(ApiClient &backend, Limits limits = Limits());
    ~TiktokService();

    // Fails with "Introdu un link TikTok HTTPS valid." for any other text, or with "Nu am putut
    // analiza linkul TikTok acum. Mai încearcă. " (and the last failure in parentheses) when no
    // source gives an answer.
    QCoro::Task<TiktokResult> resolve(QString text);
    // Whether the link's host is the platform's domain or one under it; the scheme is not looked at.
    static bool isPlatformHost(const QString &link);

    // Parts of `resolve`, each a reading of one kind of reply.
    std::optional<TiktokResult> fromResolverData(const OrderedJson::Value &data) const;
    std::optional<TiktokResult> fromBackendReply(const OrderedJson::Value &reply) const;
    // A resolver address made absolute on the resolver; none and empty give the empty text.
    QString absoluteAddress(const std::optional<QString> &address) const;

private:
    QCoro::Task<std::optional<TiktokResult>> fromResolver(QString link);
    QCoro::Task<std::optional<TiktokResult>> fromBackendEndpoint(QString link);

    std::unique_ptr<HttpTransport> m_resolver;
    std::unique_ptr<HttpTransport> m_media;
    ApiClient &m_backend;
};
