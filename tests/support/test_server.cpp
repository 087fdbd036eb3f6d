/*
 * Serves HTTPS on a free local port with a certificate made for this process, and has
 * HttpTransport trust only its authority while a server lives. Tests register handlers by method
 * and path; dispatch() looks one up for each request, or answers 404, and the logger records what
 * arrived. Requests are handled off the test's thread, so routes and records share one mutex.
 * bytes() adds range answers, slow delivery and broken connections on top of route().
 */
#include "support/test_server.h"

#include "core/network/http_transport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTest>
#include <httplib.h>

namespace {

// The temporary folder holds the files the three paths name, and they are deleted with it, so the
// struct must outlive their use.
struct Credentials {
    QTemporaryDir dir;
    QString caCert, serverCert, serverKey;
};

// Runs one openssl command in the work folder; a failure or a timeout ends the whole test process.
void openssl(const QStringList &arguments, const QString &workDir)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.start(QStringLiteral("openssl"), arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qFatal("openssl %s failed: %s", qPrintable(arguments.join(u' ')), p.readAllStandardError().constData());
}

// Made once per test process: an authority, and a server certificate it signed.
const Credentials &credentials()
{
    // A static local is initialised once even when threads race for it, and it keeps the folder
    // until the process exits.
    static Credentials c = [] {
        Credentials made;
        const QString d = made.dir.path();
        QFile ext(made.dir.filePath(QStringLiteral("server.ext")));
        if (!ext.open(QIODevice::WriteOnly))
            qFatal("cannot write the certificate extensions");
        // "proxied.test" resolves nowhere: only a test's proxy reaches it (it connects to 127.0.0.1).
        ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1,DNS:proxied.test\nbasicConstraints=CA:FALSE\n"
                  "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n");
        ext.close();
        // An unencrypted P-256 key for each certificate, so loading one asks for no passphrase.
        const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        // The order matters: the authority's key and certificate must exist before the last
        // command signs the server's request with them.
        openssl(QStringList{"req", "-x509"} + ec
                    + QStringList{"-keyout", "ca.key", "-out", "ca.crt", "-days", "3", "-subj", "/CN=Sonivra Test Authority",
                                  "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
                d);
        openssl(QStringList{"req"} + ec + QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost"}, d);
        openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                 "server.crt", "-days", "3", "-extfile", "server.ext"},
                d);
        made.caCert = made.dir.filePath(QStringLiteral("ca.crt"));
        made.serverCert = made.dir.filePath(QStringLiteral("server.crt"));
        made.serverKey = made.dir.filePath(QStringLiteral("server.key"));
        return made;
    }();
    return c;
}

QString key(const QString &method, const QString &path)
{
    // Storing and looking up both build the key here, so a route given as "get" still matches a
    // GET request.
    return method.toUpper() + u' ' + path;
}

// "bytes=A-B", "bytes=A-", "bytes=-N" against a body of `size` bytes; false when unusable.
bool parseRange(const std::string &header, qint64 size, qint64 *from, qint64 *to)
{
    const QString h = QString::fromStdString(header).trimmed();
    // A list of several ranges is refused as a whole.
    if (!h.startsWith(QLatin1String("bytes=")) || h.contains(u','))
        return false;
    const QStringList parts = h.mid(6).split(u'-');
    if (parts.size() != 2)
        return false;
    bool okA = false, okB = false;
    if (parts[0].isEmpty()) {
        // A suffix counts from the end: with 100 bytes, "bytes=-30" gives 70 to 99, and
        // "bytes=-500" is held to 0 to 99.
        const qint64 n = parts[1].toLongLong(&okB);
        if (!okB || n <= 0)
            return false;
        *from = qMax<qint64>(0, size - n);
        *to = size - 1;
    } else {
        *from = parts[0].toLongLong(&okA);
        *to = parts[1].isEmpty() ? size - 1 : qMin(parts[1].toLongLong(&okB), size - 1);
        if (!okA || (!parts[1].isEmpty() && !okB))
            return false;
    }
    // Rejects a start past the end: "bytes=100-" of 100 bytes gives 100 to 99. An empty body fails
    // here too, since its last index is -1.
    return *from <= *to && *from < size;
}

} // namespace

QString TestServer::authorityPath()
{
    return credentials().caCert;
}

TestServer::TestServer() : m_stopping(std::make_shared<std::atomic<bool>>(false))
{
    const Credentials &c = credentials();
    HttpTransport::trustOnlyForTests(QSslCertificate::fromPath(c.caCert));
    m_server = std::make_unique<httplib::SSLServer>(QFile::encodeName(c.serverCert).constData(),
                                                    QFile::encodeName(c.serverKey).constData());
    auto handler = [this](const httplib::Request &req, httplib::Response &res) { dispatch(req, res); };
    const std::string any = ".*";
    m_server->Get(any, handler).Post(any, handler).Put(any, handler).Delete(any, handler).Patch(any, handler);
    // Header names are stored in lower case, so tests must look them up that way. The record is
    // built before the lock is taken, which then covers only the append.
    m_server->set_logger([this](const httplib::Request &req, const httplib::Response &) {
        Received r;
        r.method = QString::fromStdString(req.method);
        r.path = QString::fromStdString(req.path);
        for (const auto &[k, v] : req.params)
            r.query.insert(QString::fromStdString(k), QString::fromStdString(v));
        for (const auto &[k, v] : req.headers)
            r.headers.insert(QString::fromStdString(k).toLower(), QString::fromStdString(v));
        r.body = QByteArray::fromStdString(req.body);
        std::lock_guard lock(m_mutex);
        m_received.append(r);
    });
    // Binding comes before the thread starts, so the port is known and a failure shows here.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        qFatal("the test server cannot bind");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Waits until the server is listening, so a test can connect as soon as the constructor
    // returns.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestServer::~TestServer()
{
    // The flag goes first: a slow body checks it before each chunk and gives up, instead of
    // holding up the join until it is sent.
    m_stopping->store(true);
    m_server->stop();
    m_thread.join();
    HttpTransport::trustOnlyForTests({});
}

QString TestServer::url(const QString &path) const
{
    return QStringLiteral("https://localhost:%1").arg(m_port) + path;
}

QString TestServer::otherHostUrl(const QString &path) const
{
    // The same server under another host name, which the certificate also covers.
    return QStringLiteral("https://127.0.0.1:%1").arg(m_port) + path;
}

void TestServer::route(const QString &method, const QString &path, Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_routes.insert(key(method, path), std::move(handler));
}

void TestServer::json(const QString &method, const QString &path, int status, const QByteArray &body)
{
    route(method, path, [status, body](const httplib::Request &, httplib::Response &res) {
        res.status = status;
        res.set_content(body.toStdString(), "application/json");
    });
}

void TestServer::bytes(const QString &path, QByteArray content, Delivery delivery)
{
    // The handler shares ownership of the flag, so it needs no pointer to this server.
    auto stopping = m_stopping;
    route(QStringLiteral("GET"), path, [content, delivery, stopping](const httplib::Request &req, httplib::Response &res) {
        const qint64 size = content.size();
        qint64 from = 0, to = size - 1;
        bool partial = false;
        if (delivery.ranges && req.has_header("Range")) {
            // An If-Range that differs from the current tag means the client's part is of another
            // version: the range is ignored and the whole body goes out with 200.
            const bool sameEntity = !req.has_header("If-Range") || req.get_header_value("If-Range") == delivery.etag.toStdString();
            if (sameEntity && parseRange(req.get_header_value("Range"), size, &from, &to)) {
                partial = true;
            } else if (sameEntity) {
                // The range was meant for this version but is unusable, so the answer gives only
                // the full size.
                res.status = 416;
                res.set_header("Content-Range", QStringLiteral("bytes */%1").arg(size).toStdString());
                return;
            }
        }
        if (!delivery.etag.isEmpty())
            res.set_header("ETag", delivery.etag.toStdString());
        res.set_header("Accept-Ranges", "bytes");
        res.status = partial ? 206 : 200;
        if (partial)
            res.set_header("Content-Range", QStringLiteral("bytes %1-%2/%3").arg(from).arg(to).arg(size).toStdString());
        const qint64 length = to - from + 1;
        // An empty body has from 0 and to -1, hence length 0, and is answered without a provider.
        if (length <= 0) {
            res.set_content(std::string(), delivery.contentType.toStdString());
            return;
        }
        // The library calls this again with a growing offset until the length is reached. The
        // offset counts from the start of the range, so `from` is added to find the place in the
        // content.
        res.set_content_provider(size_t(length), delivery.contentType.toStdString(),
                                 [content, delivery, stopping, from, length](size_t offset, size_t, httplib::DataSink &sink) {
                                     if (stopping->load())
                                         return false;
                                     const qint64 sent = qint64(offset);
                                     if (delivery.breakAfter >= 0 && sent >= delivery.breakAfter)
                                         return false; // drop the connection mid-body
                                     // With chunks of 64 and breakAfter 100, a 150-byte body goes
                                     // out as 64 and 36 bytes; the next call sees 100 sent and
                                     // fails, leaving the client short of the announced length.
                                     qint64 n = qMin(delivery.chunkSize, length - sent);
                                     if (delivery.breakAfter >= 0)
                                         n = qMin(n, delivery.breakAfter - sent);
                                     if (delivery.pause.count() > 0)
                                         std::this_thread::sleep_for(delivery.pause);
                                     return sink.write(content.constData() + from + sent, size_t(n));
                                 });
    });
}

void TestServer::bytes(const QString &path, QByteArray content)
{
    bytes(path, std::move(content), Delivery());
}

void TestServer::dispatch(const httplib::Request &request, httplib::Response &response)
{
    // The handler is copied under the lock and runs outside it, so a slow answer does not block
    // route() or received().
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        handler = m_routes.value(key(QString::fromStdString(request.method), QString::fromStdString(request.path)));
    }
    // Routes answer ranges themselves (If-Range included); the library must not slice again.
    const_cast<httplib::Request &>(request).ranges.clear();
    if (!handler) {
        response.status = 404;
        response.set_content("{\"error\":\"no such route\"}", "application/json");
        return;
    }
    handler(request, response);
}

QList<TestServer::Received> TestServer::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

QList<TestServer::Received> TestServer::receivedAt(const QString &path) const
{
    QList<Received> found;
    // Works on the copy received() returns, so the lock is not held while filtering.
    for (const Received &r : received())
        if (r.path == path)
            found << r;
    return found;
}

void TestServer::clearReceived()
{
    std::lock_guard lock(m_mutex);
    m_received.clear();
}
