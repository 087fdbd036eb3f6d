#pragma once

#include "core/network/http_transport.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <memory>

class ApiClient;

enum class SeedMode { none, keep, inspire };

// The lyrics page's choices for one generation.
struct LyricsRequest {
    QString theme; // trimmed, never empty
    QString language; // display name: "Română", "English", …
    QString mood = QStringLiteral("Auto");
    QString genre = QStringLiteral("Auto");
    int stanzas = 3;
    bool withChorus = true;
    bool repeatChorus = false;
    bool rhyme = true;
    QString seedText; // as typed
    SeedMode seedMode = SeedMode::none;
};

struct LyricsResult {
    QString title;
    QString lyrics;
    bool operator==(const LyricsResult &) const = default;
};

// An alternative lyric source as the page offers it; no path: the principal road.
struct LyricsSource {
    QString label; // Romanian; shown through the translation system
    QString path;
};

// Turns the page's choices into a lyric: the lyrics worker, then the backend's chat, then its
// plain lyrics endpoint; or one alternative source, asked up to three times. The worker also
// translates and draws covers. Keeps no state between calls.
class LyricsService {
    Q_DECLARE_TR_FUNCTIONS(LyricsService)

public:
    // `client`: the backend (none: the application's); `worker`: the transport for the worker's
    // absolute addresses (none: a media transport of its own).
    explicit LyricsService(ApiClient &client, std::unique_ptr<HttpTransport> worker = {});
    ~LyricsService();

    static const QList<LyricsSource> &sources();

    QCoro::Task<LyricsResult> generate(LyricsRequest request);
    QCoro::Task<LyricsResult> generateFromSource(QString path, QString theme, QString language);
    QCoro::Task<QString> translate(QString text, QString to);
    // The bytes of a JPEG picture.
    QCoro::Task<QByteArray> generateCover(QString prompt);

    // The steps, open for their tests.
    QCoro::Task<std::optional<LyricsResult>> askWorker(LyricsRequest request);
    static QString promptFor(const LyricsRequest &request);
    static QString fallbackPromptFor(const LyricsRequest &request);
    static LyricsResult parseReply(const QString &reply);
    static QString replyText(const QJsonValue &reply);
    static LyricsResult keptAsAsked(LyricsResult result, const LyricsRequest &request);
    static std::optional<LyricsResult> parseSource(const QJsonValue &reply, const QString &theme);
    static QString seedModeName(SeedMode mode);

    // Between failed attempts of an alternative source: this, then twice this.
    std::chrono::milliseconds retryUnit{1000};

private:
    QCoro::Task<HttpResponse> postToWorker(QString path, QJsonObject body);

    ApiClient &m_client;
    std::unique_ptr<HttpTransport> m_worker;
};
