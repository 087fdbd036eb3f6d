#pragma once

#include "core/api_exception.h"
#include "core/platform/installable.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// The lines to the host program that method channels travel on, put in place by the module's
// entry from what the engine hands it (tests install their own host). Messages are in the
// standard message encoding.
class HostChannels : public Installable<HostChannels> {
public:
    virtual ~HostChannels() = default;
    // `reply` gets the host's encoded answer, or none when the host has no handler on `channel`.
    using Reply = std::function<void(std::optional<QByteArray> envelope)>;
    virtual void callHost(const QString &channel, const QByteArray &call, Reply reply) = 0;
    // Calls from the host on `channel` go to `handler`; an empty handler stops them.
    using Handler = std::function<void(const QByteArray &call)>;
    virtual void setAppHandler(const QString &channel, Handler handler) = 0;
};

extern template class Installable<HostChannels>;

// The host has no handler on the channel (or there is no host at all).
class NoNativeSide : public Failure {
public:
    explicit NoNativeSide(const QString &channel) : channel(channel) { setText(QStringLiteral("no native side for ") + channel); }
    QString message() const override { return QStringLiteral("no native side for ") + channel; }
    QString channel;
};

// The host answered with an error.
class PlatformCallFailed : public Failure {
public:
    PlatformCallFailed(QString code, QString detail) : code(std::move(code)), detail(std::move(detail))
    {
        setText(message());
    }
    QString message() const override { return code + QStringLiteral(": ") + detail; }
    QString code;
    QString detail;
};

// A named method channel to the host. Values cross as QVariant: null, bool, integers, doubles,
// texts, byte arrays, lists and maps with text keys.
class MethodChannel {
public:
    explicit MethodChannel(QString name) : m_name(std::move(name)) {}

    // The host's answer; NoNativeSide or PlatformCallFailed when there is none.
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) const;
    // Calls from the host; calls that do not decode are dropped.
    void setMethodCallHandler(std::function<void(const QString &method, const QVariant &arguments)> handler) const;

    static QByteArray encodeCall(const QString &method, const QVariant &arguments);
    static QByteArray encodeSuccess(const QVariant &result);

private:
    QString m_name;
};
