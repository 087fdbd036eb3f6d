#pragma once

#include <QQmlNetworkAccessManagerFactory>

// The QML engine's own requests (covers, thumbnails, pictures a page shows) under the transport's
// rules: only HTTPS reaches the network, refused before anything is sent; the system's
// certificate store (the tests' authority only through the transport's test-only call); no
// client id. Local pictures (files, resources, data) are not the network's and pass.
class EngineNetworkFactory final : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager *create(QObject *parent) override;
};
