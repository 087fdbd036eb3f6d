#pragma once

#include "core/cancel_signal.h"
#include "core/network/http_transport.h"
#include "core/preferences.h"
#include "core/service_addresses.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <memory>

// The one way the application reaches HTTPS services, and the one place where the backend's
// replies become the user's messages.
class ApiClient {
    Q_DECLARE_TR_FUNCTIONS(ApiClient)

public:
    // A new transport: HTTPS only, time-outs 20 s / 95 s / 240 s, and the installation's client id
    // on requests to the backend's host.
    static std::unique_ptr<HttpTransport> media(QString baseUrl = {});
    // The rule those transports apply to every request, for one made elsewhere.
    static RequestHook mediaRule();
    static ApiClient &instance();

    // `addresses` outlives the client.
    explicit ApiClient(const ServiceAddresses &addresses);

    // Where the backend and the other services are.
    const ServiceAddresses &addresses() const { return m_addresses; }

    // POSTs `body` as JSON and returns the checked reply. A cancellation ends with the signal's
    // reason.
    QCoro::Task<QJsonValue> getJson(QString path, QJsonObject body, CancelSignal::Ptr cancelToken = {},
                                    std::optional<std::chrono::milliseconds> receiveTimeout = {});
    // The same request, giving the accepted reply's body as it came (for readers that keep the
    // order of its members).
    QCoro::Task<QByteArray> getJsonBody(QString path, QJsonObject body, CancelSignal::Ptr cancelToken = {},
                                        std::optional<std::chrono::milliseconds> receiveTimeout = {});

    // The decoded body of an accepted reply, or ApiException with the message for the user.
    static QJsonValue checked(const HttpResponse &response);
    // The body decoded as JSON; a body that is not JSON comes back as its text.
    static QJsonValue decoded(const QByteArray &body);

    // Loads the client id stored in `store`, or makes and stores a new one; from then on the
    // requests to `backend`'s hosts carry it. Both outlive the process's requests.
    static QCoro::Task<> initialize(PreferencesStore &store, const ServiceAddresses &backend);
    static QString clientId();

private:
    const ServiceAddresses &m_addresses;
    std::unique_ptr<HttpTransport> m_http;
};
