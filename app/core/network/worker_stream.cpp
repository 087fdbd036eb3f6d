#include "core/network/worker_stream.h"

#include "core/api_exception.h"
#include "core/network/transport_policy.h"
#include "core/one_shot.h"

#include <QCoreApplication>
#include <QDir>
#include <QIODevice>
#include <QLibrary>
#include <QLoggingCategory>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/network/curl_rules.h"

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

Q_DECLARE_LOGGING_CATEGORY(lcHttp)

namespace {

// libcurl, loaded with the first streamed request: linked at start, it and what it links
// (OpenSSL's libcrypto, GnuTLS, p11-kit) would cost an idle window 5 MiB before any transfer.
struct Curl {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
};

const Curl &curl()
{
    static const std::optional<Curl> loaded = []() -> std::optional<Curl> {
#ifdef Q_OS_WIN
        // Beside the program, by its full name: never a libcurl.dll found further along the path.
        static QLibrary library(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libcurl.dll")));
#else
        static QLibrary library(QStringLiteral("curl"), 4); // never unloaded
#endif
        Curl made;
        bool complete = library.load();
        const auto resolve = [&](auto &function, const char *name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
            complete = complete && function;
        };
        resolve(made.global_init, "curl_global_init");
        resolve(made.easy_init, "curl_easy_init");
        resolve(made.easy_setopt, "curl_easy_setopt");
        resolve(made.easy_cleanup, "curl_easy_cleanup");
        resolve(made.easy_strerror, "curl_easy_strerror");
        resolve(made.multi_init, "curl_multi_init");
        resolve(made.multi_add_handle, "curl_multi_add_handle");
        resolve(made.multi_remove_handle, "curl_multi_remove_handle");
        resolve(made.multi_perform, "curl_multi_perform");
        resolve(made.multi_poll, "curl_multi_poll");
        resolve(made.multi_wakeup, "curl_multi_wakeup");
        resolve(made.multi_info_read, "curl_multi_info_read");
        resolve(made.multi_cleanup, "curl_multi_cleanup");
        resolve(made.slist_append, "curl_slist_append");
        resolve(made.slist_free_all, "curl_slist_free_all");
        if (!complete) {
            qCWarning(lcHttp) << "libcurl cannot be loaded:" << library.errorString();
            return std::nullopt;
        }
        made.global_init(CURL_GLOBAL_DEFAULT);
        return made;
    }();
    if (!loaded)
        throw HttpError(HttpError::Kind::noConnection, QStringLiteral("libcurl cannot be loaded"));
    return *loaded;
}

QString tooOldCurl() { return QCoreApplication::translate("Network", "Biblioteca libcurl a acestui calculator e prea veche pentru o conexiune sigură. "
                                          "Actualizează pachetul libcurl4."); }

using Clock = std::chrono::steady_clock;
using HeadLook = std::function<QCoro::Task<>(const HttpResponse &)>;
constexpr auto frame = std::chrono::milliseconds(16);
constexpr qint64 maxHeadBytes = 256 * 1024; // a head is outside data too: a server may not send headers without end

// What the two threads share of one request; each member says who touches it.
struct Link {
    QObject *caller = nullptr;              // lives on the caller's thread; posts go there
    OneShot<HttpResponse>::Ptr done;        // caller's
    std::function<void(qint64)> onProgress; // caller's
    CURLM *multi = nullptr;                 // both: a wake-up may come from any thread
    std::atomic<bool> cancelled = false;    // both
    std::mutex mutex;                       // guards `answer`
    std::condition_variable answered;
    std::optional<std::exception_ptr> answer; // the caller's look at the head; a null one goes on
};
using LinkPtr = std::shared_ptr<Link>;

// The worker stops at its next look because the request was cancelled; the caller throws the reason.
struct Stopped {};

// Tells the worker to stop, wherever it waits: for the network, or for the caller's look at the head.
void stop(const LinkPtr &link)
{
    {
        const std::lock_guard lock(link->mutex); // a worker about to wait for the look hears it
        link->cancelled = true;
    }
    link->answered.notify_all();
    curl().multi_wakeup(link->multi);
}

void post(const LinkPtr &link, std::function<void()> call)
{
    QMetaObject::invokeMethod(link->caller, std::move(call), Qt::QueuedConnection);
}

// On the caller's thread: looks at the head, then lets the worker go on (or fail with what the look threw).
QCoro::Task<> answerHead(HeadLook look, HttpResponse head, LinkPtr link)
{
    std::exception_ptr error;
    try {
        co_await look(head);
    } catch (...) {
        error = std::current_exception();
    }
    {
        const std::lock_guard lock(link->mutex);
        link->answer = error;
    }
    link->answered.notify_all();
}

// Frees what a curl call hands out, however the exchange ends.
struct EasyHandle {
    CURL *easy = curl().easy_init();
    curl_slist *headers = nullptr;
    CURLM *multi = nullptr;
    ~EasyHandle()
    {
        if (multi)
            curl().multi_remove_handle(multi, easy);
        curl().easy_cleanup(easy);
        curl().slist_free_all(headers);
    }
};

// One hop of a request on the worker's thread: its answer, or an HttpError of the same kinds as
// Qt Network's side throws.
class Hop {
public:
    Hop(const LinkPtr &link, HttpRequest &request, const HttpTimeouts &timeouts, std::optional<Clock::time_point> until)
        : m_link(link), m_request(request), m_timeouts(timeouts), m_until(until)
    {
    }

    HttpResponse run(const QUrl &url, const QList<QPair<QByteArray, QByteArray>> &headers, bool &redirected)
    {
        m_response.url = url;
        EasyHandle handle;
        CURL *easy = handle.easy;
        if (!easy)
            throw HttpError(HttpError::Kind::noConnection, QStringLiteral("no curl handle"));
        char errors[CURL_ERROR_SIZE] = {};
        const QByteArray address = url.toEncoded();
        curl().easy_setopt(easy, CURLOPT_URL, address.constData());
        curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, errors);
        curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(m_timeouts.connect.count()));
        curl().easy_setopt(easy, CURLOPT_USERAGENT, "Mozilla/5.0"); // what Qt Network sends
        curl().easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        const std::optional<QUrl> proxy = TransportPolicy::proxyFor(url);
        const QByteArray proxyAddress = proxy ? proxy->toEncoded() : QByteArray(""); // "": none, whatever curl would read
        if (const auto refused = holdToRules(easy, curl().easy_setopt, proxyAddress, TransportPolicy::testAuthoritiesPem(),
                                             &Hop::connected, this)) {
            qCWarning(lcHttp) << "libcurl refused the rule of" << *refused;
            throw HttpError(HttpError::Kind::refused, QStringLiteral("libcurl refused the rule of ") + *refused, std::nullopt,
                            std::make_exception_ptr(ApiException(tooOldCurl())));
        }

        for (const auto &[name, value] : headers)
            handle.headers = curl().slist_append(handle.headers, (name + ": " + value).constData());
        if (!m_request.contentType.isEmpty())
            handle.headers = curl().slist_append(handle.headers, ("Content-Type: " + m_request.contentType).constData());
        handle.headers = curl().slist_append(handle.headers, "Expect:"); // the body goes at once, no 100 round trip
        curl().easy_setopt(easy, CURLOPT_HTTPHEADER, handle.headers);

        const QByteArray &method = m_request.method;
        if (m_request.bodyStream) {
            m_sending = true;
            curl().easy_setopt(easy, CURLOPT_UPLOAD, 1L);
            curl().easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(m_request.bodyLength));
            curl().easy_setopt(easy, CURLOPT_READFUNCTION, &Hop::read);
            curl().easy_setopt(easy, CURLOPT_READDATA, this);
            if (method != "PUT")
                curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
        } else if (m_request.raw || method == "POST" || method == "PUT" || method == "PATCH") {
            const QByteArray &body = m_request.raw ? *m_request.raw : QByteArray();
            curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
            curl().easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.constData()); // an empty body still says "Content-Length: 0"
            if (method != "POST")
                curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
        } else if (method == "HEAD") {
            curl().easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else if (method != "GET") {
            curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
        }
        curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Hop::header);
        curl().easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Hop::write);
        curl().easy_setopt(easy, CURLOPT_WRITEDATA, this);

        handle.multi = m_link->multi;
        curl().multi_add_handle(m_link->multi, easy);
        const CURLcode result = perform();
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (result == CURLE_OPERATION_TIMEDOUT)
            throw HttpError(HttpError::Kind::timedOut, QStringLiteral("timed out: ") + url.toDisplayString(QUrl::RemoveQuery));
        if (result != CURLE_OK) {
            const QString detail = QString::fromUtf8(*errors ? errors : curl().easy_strerror(result));
            qCDebug(lcHttp) << "request failed:" << url.toDisplayString(QUrl::RemoveQuery) << detail;
            // With a head read, the body broke off: the response says how far it got.
            throw HttpError(HttpError::Kind::noConnection, detail, m_headRead ? std::optional(m_response) : std::nullopt);
        }
        if (!m_headRead)
            throw HttpError(HttpError::Kind::noConnection, QStringLiteral("no response"));
        redirected = m_redirected;
        const int code = m_response.status;
        if (!m_redirected && !m_request.acceptAnyStatus && (code < 200 || code > 299))
            throw HttpError(HttpError::Kind::badStatus, QStringLiteral("HTTP %1").arg(code), m_response);
        return m_response;
    }

private:
    // Drives the transfer until it ends, waking for the network, a cancellation or a time-out.
    CURLcode perform()
    {
        for (;;) {
            int running = 0;
            curl().multi_perform(m_link->multi, &running);
            int left = 0;
            while (CURLMsg *message = curl().multi_info_read(m_link->multi, &left))
                if (message->msg == CURLMSG_DONE)
                    return message->data.result;
            if (m_failure)
                return CURLE_ABORTED_BY_CALLBACK;
            if (m_link->cancelled)
                throw Stopped();
            const auto now = Clock::now();
            auto wait = std::chrono::milliseconds(1000);
            if (m_until) {
                if (now >= *m_until)
                    throw timedOut();
                wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(*m_until - now));
            }
            if (m_connected) {
                // The longest silence allowed: the send time-out while the body goes, then the receive one.
                const auto silence = m_sending ? m_timeouts.send : m_request.receiveTimeout.value_or(m_timeouts.receive);
                const auto end = m_lastActivity + silence;
                if (now >= end)
                    throw timedOut();
                wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(end - now));
            }
            curl().multi_poll(m_link->multi, nullptr, 0, int(std::max<qint64>(wait.count(), 1)), nullptr);
        }
    }

    HttpError timedOut() const
    {
        return HttpError(HttpError::Kind::timedOut, QStringLiteral("timed out: ") + m_response.url.toDisplayString(QUrl::RemoveQuery));
    }

    void heard() { m_lastActivity = Clock::now(); }

    static int connected(void *self, char *, char *, int, int)
    {
        auto *hop = static_cast<Hop *>(self);
        hop->m_connected = true;
        hop->heard();
        return CURL_PREREQFUNC_OK;
    }

    static size_t header(char *data, size_t, size_t length, void *self)
    {
        auto *hop = static_cast<Hop *>(self);
        hop->heard();
        hop->m_headBytes += qint64(length);
        if (hop->m_headBytes > maxHeadBytes) {
            hop->m_failure = std::make_exception_ptr(
                HttpError(HttpError::Kind::tooLarge, QStringLiteral("a head of more than %1 bytes: ").arg(maxHeadBytes)
                                                         + hop->m_response.url.toDisplayString(QUrl::RemoveQuery)));
            return 0;
        }
        const QByteArray line = QByteArray(data, qsizetype(length)).trimmed();
        HttpResponse &response = hop->m_response;
        if (line.startsWith("HTTP/")) { // a new answer: the first, or the one after an interim 1xx
            response.headers.clear();
            response.status = line.split(' ').value(1).toInt();
        } else if (hop->m_headRead) {
            // trailers after the body: not part of the head that was looked at
        } else if (!line.isEmpty()) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                response.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        } else if (response.status >= 200 && !hop->headComplete()) {
            return 0;
        }
        return length;
    }

    // The head is in: decides what the body is for, and lets the caller look at it first.
    bool headComplete()
    {
        m_headRead = true;
        m_sending = false;
        m_redirected = TransportPolicy::isRedirect(m_request, m_response);
        const int code = m_response.status;
        const bool accepted = !m_redirected && (m_request.acceptAnyStatus || (code >= 200 && code <= 299));
        // A refused answer keeps its body for whoever explains the refusal.
        m_streamBody = m_request.onChunk && accepted;
        if (!m_streamBody || !m_request.onResponse)
            return true;
        {
            const std::lock_guard lock(m_link->mutex);
            m_link->answer.reset();
        }
        post(m_link, [look = m_request.onResponse, head = m_response, link = m_link] { answerHead(look, head, link); });
        std::unique_lock lock(m_link->mutex);
        m_link->answered.wait(lock, [this] { return m_link->answer.has_value() || m_link->cancelled; });
        if (m_link->cancelled) {
            m_failure = std::make_exception_ptr(Stopped());
            return false;
        }
        m_failure = *m_link->answer;
        heard(); // the caller's time is not the server's silence
        return !m_failure;
    }

    static size_t write(char *data, size_t, size_t length, void *self)
    {
        auto *hop = static_cast<Hop *>(self);
        hop->heard();
        if (hop->m_link->cancelled)
            return 0;
        try {
            if (hop->m_streamBody) {
                // curl's own buffer, lent for the call: no copy of the body is made.
                hop->m_request.onChunk(QByteArray::fromRawData(data, qsizetype(length)));
                hop->progress(qint64(length));
            } else {
                HttpResponse &response = hop->m_response;
                if (response.body.size() + qint64(length) > hop->m_request.maxBodyBytes)
                    throw HttpError(HttpError::Kind::tooLarge,
                                    QStringLiteral("an answer of more than %1 bytes: ").arg(hop->m_request.maxBodyBytes)
                                        + response.url.toDisplayString(QUrl::RemoveQuery));
                response.body.append(data, qsizetype(length));
            }
        } catch (...) {
            hop->m_failure = std::current_exception();
            return 0;
        }
        return length;
    }

    static size_t read(char *buffer, size_t, size_t length, void *self)
    {
        auto *hop = static_cast<Hop *>(self);
        hop->heard();
        if (hop->m_link->cancelled)
            return CURL_READFUNC_ABORT;
        const qint64 got = hop->m_request.bodyStream->read(buffer, qint64(length));
        if (got < 0) {
            hop->m_failure = std::make_exception_ptr(FileError(hop->m_request.bodyStream->errorString()));
            return CURL_READFUNC_ABORT;
        }
        hop->m_uploaded += got;
        if (got == 0 || hop->m_uploaded >= hop->m_request.bodyLength)
            hop->m_sending = false;
        return size_t(got);
    }

    void progress(qint64 bytes)
    {
        m_bytes += bytes;
        const auto now = Clock::now();
        if (now - m_reported >= frame) {
            m_reported = now;
            reportProgress();
        }
    }

public:
    void reportProgress()
    {
        if (m_link->onProgress)
            post(m_link, [link = m_link, bytes = m_bytes] { link->onProgress(bytes); });
    }

private:
    LinkPtr m_link;
    HttpRequest &m_request;
    HttpTimeouts m_timeouts;
    std::optional<Clock::time_point> m_until;
    HttpResponse m_response;
    bool m_connected = false;
    bool m_sending = false; // the request's body is still going out
    bool m_headRead = false;
    bool m_redirected = false;
    bool m_streamBody = false;
    Clock::time_point m_lastActivity = Clock::now();
    std::exception_ptr m_failure; // what a callback threw; it ends the transfer
    qint64 m_bytes = 0; // body bytes taken by onChunk
    qint64 m_uploaded = 0;
    qint64 m_headBytes = 0; // every head's lines, interim answers' and trailers included
    Clock::time_point m_reported;
};

// The whole request on the worker's thread, hop after hop.
HttpResponse sendOnWorker(const LinkPtr &link, HttpRequest &request, const RequestHook &hook, const HttpTimeouts &timeouts)
{
    std::optional<Clock::time_point> until;
    if (request.deadline)
        until = Clock::now() + *request.deadline;
    QUrl url(request.url);
    QList<QUrl> passed;
    for (int hop = 0;; ++hop) {
        auto headers = request.headers;
        if (hook) {
            try {
                hook(url, headers);
            } catch (...) {
                throw HttpError(HttpError::Kind::refused, errorText(std::current_exception()), std::nullopt, std::current_exception());
            }
        }
        Hop exchange(link, request, timeouts, until);
        bool redirected = false;
        HttpResponse response;
        try {
            response = exchange.run(url, headers, redirected);
        } catch (...) {
            exchange.reportProgress();
            throw;
        }
        if (!redirected) {
            exchange.reportProgress(); // the last count comes before the result
            response.redirectedFrom = passed;
            return response;
        }
        passed.append(url);
        url = TransportPolicy::nextHop(request, url, response, hop);
    }
}

// The worker's thread, told to stop and joined however the request ends.
struct WorkerThread {
    LinkPtr link;
    std::thread thread;

    ~WorkerThread()
    {
        stop(link);
        if (thread.joinable())
            thread.join();
        curl().multi_cleanup(link->multi);
    }
};

} // namespace

QCoro::Task<HttpResponse> streamOnWorker(HttpRequest request, RequestHook hook, std::function<void(qint64)> onProgress,
                                         HttpTimeouts timeouts)
{
    const CancelSignal::Ptr outer = request.cancel;
    if (outer)
        outer->checkpoint(); // already cancelled: nothing is sent
    request.cancel.reset();

    QObject caller;
    auto link = std::make_shared<Link>();
    link->caller = &caller;
    link->done = OneShot<HttpResponse>::make();
    link->onProgress = std::move(onProgress);
    link->multi = curl().multi_init();
    WorkerThread worker{link, {}};
    worker.thread = std::thread([request = std::move(request), hook = std::move(hook), timeouts, link]() mutable {
#ifdef Q_OS_LINUX
        // The window always gets the processor first.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5);
#endif
        HttpResponse response;
        std::exception_ptr error;
        try {
            response = sendOnWorker(link, request, hook, timeouts);
        } catch (...) {
            error = std::current_exception();
        }
        post(link, [link, response, error] { error ? link->done->fail(error) : link->done->complete(response); });
    });
    const int subscription = outer ? outer->subscribe([link] { stop(link); }) : 0;
    std::exception_ptr error;
    HttpResponse response;
    try {
        response = co_await OneShot<HttpResponse>::wait(link->done);
    } catch (...) {
        error = std::current_exception();
    }
    if (outer)
        outer->unsubscribe(subscription);
    if (error) {
        if (outer)
            outer->checkpoint(); // a cancelled request ends with the signal's reason
        std::rethrow_exception(error);
    }
    co_return response;
}
