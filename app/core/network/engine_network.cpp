/*
 * Gives the QML engine a network manager that filters each request by its scheme before Qt acts on
 * it. HTTPS requests get the transport's certificate settings, local schemes pass unchanged, and
 * others are redirected to an address that cannot be fetched.
 */
#include "core/network/engine_network.h"

#include "core/network/http_transport.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

Q_DECLARE_LOGGING_CATEGORY(lcHttp)

namespace {

class HttpsOnlyManager final : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    // Must return a reply in every case, so a refusal is also a reply, one that fails, and the
    // page sees an ordinary loading error.
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &original, QIODevice *data) override
    {
        // The caller's request is const; the changes go into a copy.
        QNetworkRequest request(original);
        const QString scheme = request.url().scheme();
        static const QStringList local{QStringLiteral("file"), QStringLiteral("qrc"), QStringLiteral("data")};
        if (scheme == QLatin1String("https")) {
            HttpTransport::applyTrust(request);
        } else if (!local.contains(scheme)) {
            // Only the host is logged, not the path or query.
            qCWarning(lcHttp) << "a page asked for a picture without HTTPS, refused:" << request.url().host();
            // A scheme nobody speaks: the reply fails at once and nothing leaves the machine.
            request.setUrl(QUrl(QStringLiteral("sonivra-refused:")));
        }
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

} // namespace

QNetworkAccessManager *EngineNetworkFactory::create(QObject *parent)
{
    auto *manager = new HttpsOnlyManager(parent);
    // An HTTPS picture may not be sent on over plain HTTP.
    manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    return manager;
}
