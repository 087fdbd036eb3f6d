#include "core/network/worker_stream.h"

#include "core/one_shot.h"

#include <QThread>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

constexpr auto frame = std::chrono::milliseconds(16);

// What the two threads share of one request; each member says which thread touches it.
struct Link {
    QObject *caller = nullptr;                       // lives on the caller's thread; posts go there
    QObject *worker = nullptr;                       // lives on the worker; posts go there
    OneShot<HttpResponse>::Ptr done;                 // caller's
    std::function<void(qint64)> onProgress;          // caller's
    CancelSignal::Ptr cancel = CancelSignal::make(); // worker's: the request's own signal
    qint64 bytes = 0;                                // worker's
    std::chrono::steady_clock::time_point reported;  // worker's
};
using LinkPtr = std::shared_ptr<Link>;
using HeadLook = std::function<QCoro::Task<>(const HttpResponse &)>;

void reportProgress(const LinkPtr &link)
{
    const qint64 bytes = link->bytes;
    QMetaObject::invokeMethod(
        link->caller,
        [link, bytes] {
            if (link->onProgress)
                link->onProgress(bytes);
        },
        Qt::QueuedConnection);
}

// On the caller's thread: the caller looks at the head, then the worker goes on (or fails with
// what the look threw). The worker waits for this answer, so `answer` outlives it.
QCoro::Task<> answerHead(HeadLook look, HttpResponse head, LinkPtr link, OneShot<bool> *answer)
{
    std::exception_ptr error;
    try {
        co_await look(head);
    } catch (...) {
        error = std::current_exception();
    }
    QMetaObject::invokeMethod(
        link->worker, [answer, error] { error ? answer->fail(error) : answer->complete(true); }, Qt::QueuedConnection);
}

QCoro::Task<> askCaller(HeadLook look, HttpResponse head, LinkPtr link)
{
    const auto answer = OneShot<bool>::make(); // made here: its wake-up must come to this thread
    QMetaObject::invokeMethod(
        link->caller, [look, head, link, raw = answer.get()] { answerHead(look, head, link, raw); }, Qt::QueuedConnection);
    co_await OneShot<bool>::wait(answer);
}

QCoro::Task<> runOnWorker(HttpRequest request, RequestHook hook, LinkPtr link)
{
    HttpResponse response;
    std::exception_ptr error;
    {
        HttpTransport transport(QString(), HttpTimeouts(), std::move(hook));
        try {
            response = co_await transport.send(std::move(request));
        } catch (...) {
            error = std::current_exception();
        }
    }
    reportProgress(link); // the last count comes before the result
    QMetaObject::invokeMethod(
        link->caller,
        [link, response, error] { error ? link->done->fail(error) : link->done->complete(response); },
        Qt::QueuedConnection);
}

// The worker's thread, ended and joined however the request ends.
struct WorkerThread {
    QThread thread;
    QObject *context = new QObject; // deleted by the thread as it finishes

    WorkerThread()
    {
        context->moveToThread(&thread);
        thread.start(QThread::LowPriority);
#ifdef Q_OS_LINUX
        // Qt cannot lower a normal Linux thread; its nice value can. Threads the network code
        // starts from here inherit it, so the window always gets the processor first.
        QMetaObject::invokeMethod(context, [] { setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5); });
#endif
    }
    ~WorkerThread()
    {
        context->deleteLater();
        thread.quit();
        thread.wait();
    }
};

} // namespace

QCoro::Task<HttpResponse> streamOnWorker(HttpRequest request, RequestHook hook, std::function<void(qint64)> onProgress)
{
    QObject caller;
    WorkerThread worker;
    auto link = std::make_shared<Link>();
    link->caller = &caller;
    link->worker = worker.context;
    link->done = OneShot<HttpResponse>::make();
    link->onProgress = std::move(onProgress);

    const CancelSignal::Ptr outer = request.cancel;
    request.cancel = link->cancel;
    if (request.onResponse) {
        HeadLook look = std::move(request.onResponse);
        request.onResponse = [look, link](const HttpResponse &head) { return askCaller(look, head, link); };
    }
    if (request.onChunk) {
        auto take = std::move(request.onChunk);
        request.onChunk = [take, link](const QByteArray &chunk) {
            take(chunk);
            link->bytes += chunk.size();
            const auto now = std::chrono::steady_clock::now();
            if (now - link->reported >= frame) {
                link->reported = now;
                reportProgress(link);
            }
        };
    }

    QMetaObject::invokeMethod(
        worker.context, [request, hook, link] { runOnWorker(request, hook, link); }, Qt::QueuedConnection);
    const int subscription = outer ? outer->subscribe([link, signal = outer.get()] {
        QMetaObject::invokeMethod(
            link->worker, [link, reason = signal->reason()] { link->cancel->cancel(reason); }, Qt::QueuedConnection);
    })
                                   : 0;
    std::exception_ptr error;
    HttpResponse response;
    try {
        response = co_await OneShot<HttpResponse>::wait(link->done);
    } catch (...) {
        error = std::current_exception();
    }
    if (outer)
        outer->unsubscribe(subscription);
    if (error)
        std::rethrow_exception(error);
    co_return response;
}
