/*
 * Takes text the host pushes through the channel or returns on request, cuts the first https link
 * out of it and announces that link when it differs from the current one.
 */
#include "services/incoming/incoming_share.h"

#include "core/platform/method_channel.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

const MethodChannel &channel()
{
    static const MethodChannel line(QStringLiteral("sonivra/incoming"));
    return line;
}

} // namespace

std::optional<QString> IncomingShare::extract(const QString &text)
{
    // Stops at a closing parenthesis, so a link in brackets loses the bracket; a trailing full
    // stop stays in.
    static const QRegularExpression link(QStringLiteral(R"(https://[^\s<>"\)]+)"));
    const QRegularExpressionMatch match = link.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QUrl address(match.captured(), QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty())
        return std::nullopt;
    return address.toString(QUrl::FullyEncoded);
}

void IncomingShare::setUrl(std::optional<QString> url)
{
    // The same link twice in a row signals nothing; text without a link clears the current one.
    if (url == m_url)
        return;
    m_url = std::move(url);
    emit urlChanged();
}

QCoro::Task<> IncomingShare::initialize()
{
    // Set before the request below, so text pushed during that wait is handled too.
    channel().setMethodCallHandler([this](const QString &method, const QVariant &arguments) {
        if (method == QLatin1String("sharedText") && arguments.typeId() == QMetaType::QString)
            setUrl(extract(arguments.toString()));
    });
    co_await receive();
}

QCoro::Task<> IncomingShare::receive()
{
    QVariant answer;
    try {
        answer = co_await channel().invokeMethod(QStringLiteral("takeInitial"));
    } catch (const NoNativeSide &) {
        co_return; // a host without this feature: nothing to say
    }
    if (answer.typeId() == QMetaType::QString)
        setUrl(extract(answer.toString()));
}
