/*
 * Sends errors from unawaited tasks to a replaceable hook and turns exceptions into text. Without
 * a hook, errorText() supplies the wording for a logged warning; userMessage() uses it as its last
 * resort.
 */
#include "core/async.h"

#include "core/api_exception.h"
#include "core/diagnostics.h"
#include "core/network/http_transport.h"

#include <QDebug>

namespace {
Async::ErrorHook &hook()
{
    static Async::ErrorHook instance;
    return instance;
}
} // namespace

void Async::setErrorHook(ErrorHook h)
{
    hook() = std::move(h);
}

void Async::reportUncaught(std::exception_ptr error)
{
    if (hook())
        hook()(error);
    else
        qWarning().noquote() << "Uncaught asynchronous error:" << errorText(error);
}

QString errorText(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        // Failure is caught before its base std::exception, so its QString is used directly.
        std::rethrow_exception(error);
    } catch (const Failure &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString userMessage(const std::exception_ptr &error, const QString &otherwise)
{
    try {
        // Needs a non-null error, unlike errorText(). An interrupted transfer is an ApiException
        // too, so its message is returned without the `otherwise` prefix.
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e.error;
    } catch (const HttpError &e) {
        Diagnostics::record(QStringLiteral("http"), e.detail);
        return e.userText();
    } catch (...) {
        return otherwise + errorText(error);
    }
}
