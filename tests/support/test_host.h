#pragma once

#include "core/platform/method_channel.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>

// A host in the test process: the handlers it has per channel, and the application's handlers
// it can call. Installed while it lives.
class TestHost : public HostChannels {
public:
    TestHost() { HostChannels::install(this); }
    ~TestHost() override { HostChannels::install(nullptr); }

    // The host's side of a channel: the encoded call in, the encoded answer out.
    std::map<QString, std::function<QByteArray(const QByteArray &call)>> handlers;

    void callHost(const QString &channel, const QByteArray &call, Reply reply) override
    {
        const auto found = handlers.find(channel);
        if (found == handlers.end())
            reply(std::nullopt);
        else
            reply(found->second(call));
    }
    void setAppHandler(const QString &channel, Handler handler) override
    {
        if (handler)
            m_app[channel] = std::move(handler);
        else
            m_app.erase(channel);
    }

    // Calls the application's side; false when it does not listen on `channel`.
    bool send(const QString &channel, const QString &method, const QVariant &arguments)
    {
        const auto found = m_app.find(channel);
        if (found == m_app.end())
            return false;
        found->second(MethodChannel::encodeCall(method, arguments));
        return true;
    }

private:
    std::map<QString, Handler> m_app;
};
