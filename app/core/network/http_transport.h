#pragma once

#include "core/network/http_message.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;

// One configured HTTP client. It lives on the thread that made it and is used from that thread.
class HttpTransport {
public:
    using Timeouts = HttpTimeouts;

    explicit HttpTransport(QString baseUrl = {}, Timeouts timeouts = HttpTimeouts(), RequestHook hook = {});
    ~HttpTransport();
    HttpTransport(const HttpTransport &) = delete;
    HttpTransport &operator=(const HttpTransport &) = delete;

    QCoro::Task<HttpResponse> send(HttpRequest request);

    QString baseUrl() const { return m_baseUrl; }
    QUrl resolve(const QString &pathOrUrl, const QList<QPair<QString, QString>> &query) const;

    // Only tests trust another authority than the system's: their own throw-away one.
    static void trustOnlyForTests(const QList<QSslCertificate> &authorities);
    // The authorities a request trusts: the system's, or the tests' own. Every HTTPS request of
    // the program goes through here.
    static void applyTrust(QNetworkRequest &request);

private:
    // One request and its answer on Qt Network; a redirect is its answer, with `redirected` set.
    // `until`: when the whole exchange must be over.
    static QCoro::Task<HttpResponse> exchange(HttpRequest &request, QUrl url, std::shared_ptr<QNetworkAccessManager> manager,
                                              RequestHook hook, Timeouts timeouts, bool &redirected,
                                              std::chrono::steady_clock::time_point until);

    QString m_baseUrl;
    Timeouts m_timeouts;
    RequestHook m_hook;
    // Shared with requests in flight: the transport may be gone before their reply ends.
    std::shared_ptr<QNetworkAccessManager> m_manager;
};
