/*
 * Looks up an answer's headers and turns a failed request into the sentence shown to the user.
 */
#include "core/network/http_message.h"

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

HttpError::HttpError(Kind k, QString d, std::optional<HttpResponse> r, std::exception_ptr c)
    : kind(k), detail(std::move(d)), response(std::move(r)), cause(std::move(c))
{
    // Reads the member, because `d` has already been moved from.
    setText(detail);
}

QString HttpError::userText() const
{
    switch (kind) {
    case Kind::refused:
        // Rethrowing is how the type behind an exception_ptr is found out. A Failure supplies its
        // own message; a missing cause or another type leaves the try block and gets the HTTPS
        // text.
        try {
            if (cause)
                std::rethrow_exception(cause);
        } catch (const Failure &reason) {
            return reason.message();
        } catch (...) {
        }
        return QCoreApplication::translate("Network", "Conexiunea necesită HTTPS.");
    case Kind::badStatus: {
        // Without a response the status counts as 0, and the text then says "HTTP 0".
        const int status = response ? response->status : 0;
        if (status == 429)
            return QCoreApplication::translate("Network", "Prea multe cereri. Reîncearcă peste un minut.");
        return QCoreApplication::translate("Network", "Serverul a respins cererea (HTTP %1).").arg(status);
    }
    case Kind::tooLarge:
        return QCoreApplication::translate("Network", "Răspunsul serverului este prea mare.");
    case Kind::timedOut:
    case Kind::noConnection:
        break;
    }
    return QCoreApplication::translate("Network", "Conexiunea a eșuat sau serverul nu a răspuns la timp.");
}
