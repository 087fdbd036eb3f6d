/*
 * Carries one cancellation reason from a requester to the work waiting on it. The reason is stored
 * before the listeners run, so a listener can already read it, and checkpoint rethrows it in the
 * waiting code. The state has no lock, so a signal and its listeners belong on one thread.
 */
#include "core/cancel_signal.h"

#include "core/one_shot.h"

#include <QTimer>

void CancelSignal::cancel(std::exception_ptr reason)
{
    // A null reason is ignored, because m_reason doubles as the cancelled flag.
    if (m_reason || !reason)
        return;
    m_reason = std::move(reason);
    // A listener may subscribe or unsubscribe others while we notify; take them all out first.
    auto listeners = std::exchange(m_listeners, {});
    for (auto &[id, listener] : listeners)
        listener();
}

CancelSignal::Ptr CancelSignal::anyOf(const Ptr &a, const Ptr &b)
{
    auto linked = make();
    for (const Ptr &source : {a, b}) {
        if (!source)
            continue;
        // Weak on both sides, so a subscription keeps neither signal alive.
        std::weak_ptr<CancelSignal> weakLinked = linked;
        std::weak_ptr<CancelSignal> weakSource = source;
        source->subscribe([weakLinked, weakSource] {
            auto l = weakLinked.lock();
            auto s = weakSource.lock();
            if (l && s)
                l->cancel(s->reason());
        });
    }
    return linked;
}

void CancelSignal::checkpoint() const
{
    if (m_reason)
        std::rethrow_exception(m_reason);
}

int CancelSignal::subscribe(std::function<void()> listener)
{
    if (m_reason) {
        listener();
        return 0;
    }
    const int id = m_nextId++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void CancelSignal::unsubscribe(int id)
{
    m_listeners.erase(id);
}

QCoro::Task<> cancellableDelay(std::chrono::milliseconds duration, CancelSignal::Ptr signal)
{
    if (signal)
        signal->checkpoint();
    // Awaiting QTimer::timeout directly trips UBSan (its private-signal tag is bound to null).
    Latch woke;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &woke, &Latch::set);
    const int id = signal ? signal->subscribe([&woke] { woke.set(); }) : 0;
    timer.start(duration);
    co_await woke.wait();
    if (signal) {
        // The listener refers to woke in this frame, so it must be gone before the frame is.
        signal->unsubscribe(id);
        signal->checkpoint();
    }
}
