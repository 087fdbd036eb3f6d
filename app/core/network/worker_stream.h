#pragma once

#include "core/network/http_transport.h"

#include <QCoro/QCoroTask>
#include <functional>

// Runs one streamed request on a thread of its own, so a fast body never queues behind the UI
// and two at once use both cores. Its `onChunk` runs on that thread (it must touch nothing the
// caller's thread uses meanwhile); `onResponse`, `onProgress` and the result come to the
// caller's thread. `onProgress` hears how many body bytes `onChunk` took, at most once a frame
// and once more when the request ends, before its result. Cancelling `request.cancel` aborts it.
QCoro::Task<HttpResponse> streamOnWorker(HttpRequest request, RequestHook hook, std::function<void(qint64)> onProgress);
