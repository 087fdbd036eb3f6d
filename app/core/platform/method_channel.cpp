/*
 * Carries method calls between the app and its host as encoded bytes. An outgoing call turns its
 * QVariant arguments into codec values, hands the message to the installed HostChannels and waits
 * on a OneShot for the answer, which becomes a QVariant or an exception. Calls from the host
 * arrive through a handler registered under the channel's name and are decoded the same way. The
 * host must be installed before either direction works.
 */
#include "core/platform/method_channel.h"

#include "core/one_shot.h"
#include "standard_codec.h"

#include <QVariantList>
#include <QVariantMap>

template class Installable<HostChannels>;

namespace codec = sonivra::codec;

namespace {

codec::Value toValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return {};
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return int64_t(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return codec::Bytes(bytes.begin(), bytes.end());
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        codec::List items;
        for (const QVariant &item : value.toList())
            items.push_back(toValue(item));
        return items;
    }
    case QMetaType::QVariantMap: {
        codec::Map entries;
        // The copy is named so that begin() and end() belong to the same map; two toMap() calls
        // would give iterators of two temporaries.
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            entries.emplace_back(codec::Value(it.key().toStdString()), toValue(it.value()));
        return entries;
    }
    // Types without a case of their own travel as text, which is empty when QVariant cannot
    // convert them.
    default:
        return value.toString().toStdString();
    }
}

QVariant toVariant(const codec::Value &value)
{
    return std::visit(
        [](const auto &v) -> QVariant {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<T, std::string>) {
                return QString::fromStdString(v);
            } else if constexpr (std::is_same_v<T, codec::Bytes>) {
                return QByteArray(reinterpret_cast<const char *>(v.data()), qsizetype(v.size()));
            } else if constexpr (std::is_same_v<T, codec::List>) {
                QVariantList items;
                for (const auto &item : v)
                    items << toVariant(item);
                return items;
            } else if constexpr (std::is_same_v<T, codec::Map>) {
                QVariantMap entries;
                // QVariantMap has only text keys, so others are converted. Keys that end up alike
                // collapse and the later one wins: 1 and "1" leave one entry.
                for (const auto &[key, item] : v)
                    entries.insert(toVariant(key).toString(), toVariant(item));
                return entries;
            } else if constexpr (std::is_same_v<T, int64_t>) {
                // On 64-bit Linux int64_t is long, while qint64 is long long. The cast yields the
                // LongLong type that toValue() has a case for.
                return qint64(v);
            } else {
                return v;
            }
        },
        value.data);
}

QByteArray bytesOf(const codec::Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

// Borrows the array's memory, so the pointer is good only while `bytes` lives unchanged; bytesOf()
// copies instead.
const uint8_t *dataOf(const QByteArray &bytes)
{
    return reinterpret_cast<const uint8_t *>(bytes.constData());
}

} // namespace

QByteArray MethodChannel::encodeCall(const QString &method, const QVariant &arguments)
{
    return bytesOf(codec::encodeCall({method.toStdString(), toValue(arguments)}));
}

QByteArray MethodChannel::encodeSuccess(const QVariant &result)
{
    return bytesOf(codec::encodeSuccess(toValue(result)));
}

// A coroutine that uses m_name after its wait, so the channel must outlive the call. The arguments
// are taken by value to survive the suspension.
QCoro::Task<QVariant> MethodChannel::invokeMethod(QString method, QVariant arguments) const
{
    HostChannels *host = HostChannels::current();
    if (!host)
        throw NoNativeSide(m_name);
    // The host may answer at once, inside the call, or later from its own loop.
    const auto answer = OneShot<std::optional<QByteArray>>::make();
    // The callback shares ownership of `answer`, so a late reply still finds it alive if the
    // waiting coroutine is gone. A second reply is ignored, as the first completes it.
    host->callHost(m_name, encodeCall(method, arguments), [answer](std::optional<QByteArray> envelope) {
        answer->complete(std::move(envelope));
    });
    const std::optional<QByteArray> envelope = co_await OneShot<std::optional<QByteArray>>::wait(answer);
    // An answer without an envelope is reported just like a missing host.
    if (!envelope)
        throw NoNativeSide(m_name);
    const auto decoded = codec::decodeEnvelope(dataOf(*envelope), size_t(envelope->size()));
    if (!decoded)
        throw PlatformCallFailed(QStringLiteral("bad-envelope"), QStringLiteral("the host's answer does not decode"));
    // The host answered with an error: its code is passed on, and a missing message becomes an
    // empty text.
    if (!decoded->ok)
        throw PlatformCallFailed(QString::fromStdString(decoded->errorCode),
                                 QString::fromStdString(decoded->errorMessage.value_or(std::string())));
    co_return toVariant(decoded->result);
}

// Without an installed host this does nothing and the handler is not remembered, so it has to be
// called again once there is one.
void MethodChannel::setMethodCallHandler(std::function<void(const QString &, const QVariant &)> handler) const
{
    HostChannels *host = HostChannels::current();
    if (!host)
        return;
    // An empty handler is passed on as empty. Wrapped in the lambda below it would look like a
    // real one and throw std::bad_function_call on the first call that decodes.
    if (!handler) {
        host->setAppHandler(m_name, {});
        return;
    }
    // Captures a copy of the handler and not the channel, so it does not depend on this object
    // staying alive. Messages that do not decode are dropped silently.
    host->setAppHandler(m_name, [handler](const QByteArray &message) {
        const auto call = codec::decodeCall(dataOf(message), size_t(message.size()));
        if (call)
            handler(QString::fromStdString(call->method), toVariant(call->arguments));
    });
}
