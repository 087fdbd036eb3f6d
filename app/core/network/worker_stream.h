#pragma once

#include "core/network/http_message.h"

#include <QCoro/QCoroTask>
#include <functional>

// Runs one streamed request (a body taken by `onChunk`, or sent from `bodyStream`) through
// libcurl on a thread of its own, so a fast body costs what curl's costs, never queues behind the
// UI, and two at once use both cores. The transport's rules hold as on Qt Network's side: the
// hook for every hop, redirects followed here, trust and proxy from TransportPolicy, the same
// time-outs and error kinds. Its `onChunk` runs on that thread (it must touch nothing the
// caller's thread uses meanwhile); `onResponse`, `onProgress` and the result come to the caller's
// thread. `onProgress` hears how many body bytes `onChunk` took, at most once a frame and once
// more when the request ends, before its result. Cancelling `request.cancel` aborts it at once.
// `request.url` is a full address with its query.
QCoro::Task<HttpResponse> streamOnWorker(HttpRequest request, RequestHook hook, std::function<void(qint64)> onProgress,
                                         HttpTimeouts timeouts = HttpTimeouts());
