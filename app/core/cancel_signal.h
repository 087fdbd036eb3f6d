#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>

// The reason a CancelSignal carries when it was cancelled with a plain text ("paused").
class Cancelled : public std::exception {
public:
    explicit Cancelled(QString reason) : reason(std::move(reason)), m_utf8(this->reason.toUtf8()) {}
    const char *what() const noexcept override { return m_utf8.constData(); }
    QString reason;

private:
    QByteArray m_utf8;
};

// A cancellation token shared by the requester and the long operation it started. The first
// reason wins; listeners hear about it exactly once.
class CancelSignal {
public:
    using Ptr = std::shared_ptr<CancelSignal>;
    static Ptr make() { return std::make_shared<CancelSignal>(); }

    void cancel(std::exception_ptr reason);
    void cancel(const QString &reason) { cancel(std::make_exception_ptr(Cancelled(reason))); }

    // A signal that is cancelled, with the same reason, as soon as either of these is.
    static Ptr anyOf(const Ptr &a, const Ptr &b);

    bool isCancelled() const { return static_cast<bool>(m_reason); }
    std::exception_ptr reason() const { return m_reason; }

    // Throws the reason when cancelled; a no-op otherwise.
    void checkpoint() const;

    // Runs `listener` once on cancellation (at once if already cancelled). Returns an id for
    // `unsubscribe`, or 0 when it ran at once.
    int subscribe(std::function<void()> listener);
    void unsubscribe(int id);

private:
    std::exception_ptr m_reason;
    std::map<int, std::function<void()>> m_listeners;
    int m_nextId = 1;
};

// Waits `duration`, ending early when `signal` is cancelled; then throws its reason.
QCoro::Task<> cancellableDelay(std::chrono::milliseconds duration, CancelSignal::Ptr signal);
