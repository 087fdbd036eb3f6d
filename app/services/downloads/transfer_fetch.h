#pragma once

#include "core/service_addresses.h"
#include "services/downloads/transfer_pipeline.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class HttpTransport;

// Bringing a transfer's bytes over HTTP: the backend's conversion jobs and resumable downloads.
// It reaches its transfer only through the attempt.
class TransferFetch {
    Q_DECLARE_TR_FUNCTIONS(TransferFetch)

public:
    // Limits of a fetch; tests shorten them rather than wait.
    struct Limits {
        qint64 maxFileBytes = qint64(1) << 30;
        std::chrono::milliseconds pollInterval = std::chrono::seconds(2);
        std::chrono::milliseconds conversionDeadline = std::chrono::seconds(660);
        std::chrono::milliseconds downloadReceiveTimeout = std::chrono::seconds(300);
        std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
    };

    // All are the manager's and outlive the fetch; the limits are read at each fetch.
    TransferFetch(HttpTransport &http, const ServiceAddresses &addresses, const Limits &limits)
        : m_http(http), m_addresses(addresses), m_limits(limits)
    {
    }

    QCoro::Task<QString> source(TransferAttempt attempt, std::optional<QString> sourceUrl) const;
    QCoro::Task<> download(TransferAttempt attempt, QString address, double progressScale, int resumes) const;

private:
    HttpTransport &m_http;
    const ServiceAddresses &m_addresses;
    const Limits &m_limits;
};
