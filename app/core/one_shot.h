#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>
#include <exception>
#include <memory>
#include <optional>

// Fires once. Waiters wake from the event loop, never inside the call that fired it, so the
// code that fires finishes its own step first.
class Latch : public QObject {
    Q_OBJECT
public:
    bool isSet() const { return m_set; }
public slots:
    void set()
    {
        if (m_set)
            return;
        m_set = true;
        QMetaObject::invokeMethod(this, &Latch::fired, Qt::QueuedConnection);
    }

public:
    QCoro::Task<> wait()
    {
        if (!m_set)
            co_await qCoro(this, &Latch::fired);
    }

signals:
    void fired();

private:
    bool m_set = false;
};

// A wake-up call that can be given many times; a wait returns once per call (or calls) given
// since the last wait. Also delivered from the event loop.
class Wakeup : public QObject {
    Q_OBJECT
public:
    void poke()
    {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(this, &Wakeup::poked, Qt::QueuedConnection);
    }
    QCoro::Task<> wait()
    {
        if (!m_pending)
            co_await qCoro(this, &Wakeup::poked);
        m_pending = false;
    }

signals:
    void poked();

private:
    bool m_pending = false;
};

// A one-shot completion: the first value or error wins; any number of waiters get it.
template<typename T>
class OneShot {
public:
    using Ptr = std::shared_ptr<OneShot>;
    static Ptr make() { return std::make_shared<OneShot>(); }

    bool isCompleted() const { return m_latch.isSet(); }
    void complete(T value)
    {
        if (isCompleted())
            return;
        m_value = std::move(value);
        m_latch.set();
    }
    void fail(std::exception_ptr error)
    {
        if (isCompleted())
            return;
        m_error = std::move(error);
        m_latch.set();
    }

    // Take a Ptr (not `this`) across the wait so the completion outlives its last waiter.
    static QCoro::Task<T> wait(Ptr self)
    {
        co_await self->m_latch.wait();
        if (self->m_error)
            std::rethrow_exception(self->m_error);
        co_return *self->m_value;
    }

private:
    Latch m_latch;
    std::optional<T> m_value;
    std::exception_ptr m_error;
};
