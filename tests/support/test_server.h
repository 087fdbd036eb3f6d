#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
struct Request;
struct Response;
class SSLServer;
} // namespace httplib

// A real HTTPS server on 127.0.0.1 for the tests, with a certificate for "localhost",
// "127.0.0.1" and "proxied.test" (a name only a proxy reaches) signed by a throw-away authority
// made at test time. While one exists, the
// application's transports trust that authority and nothing else.
class TestServer {
public:
    using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;

    struct Received {
        QString method;
        QString path;
        QMap<QString, QString> query;
        QMap<QString, QString> headers; // names in lower case
        QByteArray body;
    };

    // How a body is sent: at once, slowly, or broken off after some bytes.
    struct Delivery {
        QByteArray contentType = "application/octet-stream";
        QByteArray etag;              // sent as ETag, and honoured in If-Range
        qint64 chunkSize = 64 * 1024;
        std::chrono::milliseconds pause{0}; // between chunks
        qint64 breakAfter = -1;        // close the connection abruptly after this many body bytes
        bool ranges = true;            // answer "Range" with 206
    };

    TestServer();
    ~TestServer();

    int port() const { return m_port; }
    // The PEM file of the throw-away authority that signed the server's certificate.
    static QString authorityPath();
    // "https://localhost:PORT" + path: the host tests treat as the backend.
    QString url(const QString &path = {}) const;
    // The same server reached as another host ("https://127.0.0.1:PORT" + path).
    QString otherHostUrl(const QString &path = {}) const;

    // Routes match the method and the exact path (no query); a later route replaces an earlier one.
    void route(const QString &method, const QString &path, Handler handler);
    void json(const QString &method, const QString &path, int status, const QByteArray &body);
    void bytes(const QString &path, QByteArray content, Delivery delivery);
    void bytes(const QString &path, QByteArray content);

    // Each request is logged once it has been answered, so a client may see its answer first.
    QList<Received> received() const;
    // Those of them sent to `path`.
    QList<Received> receivedAt(const QString &path) const;
    void clearReceived();

private:
    void dispatch(const httplib::Request &request, httplib::Response &response);

    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    QMap<QString, Handler> m_routes;
    QList<Received> m_received;
    std::shared_ptr<std::atomic<bool>> m_stopping;
};
