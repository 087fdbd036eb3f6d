/*
 * Checks the building blocks for asynchronous work: cancellation signals, waits that can be
 * cancelled, background tasks whose errors go to a hook, and a chain that runs writes one after
 * another. Tests run a coroutine to its end with runSync and read its outcome, or start several
 * and follow them through a shared log. Order is compared as well as content, because order is
 * what the chain promises.
 */
#include "core/api_exception.h"
#include "core/async.h"
#include "core/cancel_signal.h"
#include "core/write_chain.h"
#include "support/async_test.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

class AsyncTest : public QObject {
    Q_OBJECT

private slots:
    void cancelSignalKeepsTheFirstReasonAndNotifiesOnce()
    {
        auto signal = CancelSignal::make();
        int heard = 0;
        const int id = signal->subscribe([&] { ++heard; });
        int unsubscribedHeard = 0;
        const int gone = signal->subscribe([&] { ++unsubscribedHeard; });
        signal->unsubscribe(gone);
        // A waiting listener gets a non-zero id. Zero is returned below to the late listener,
        // which is called during subscribe() itself.
        QVERIFY(id != 0);

        signal->checkpoint(); // not cancelled: nothing happens
        signal->cancel(QStringLiteral("paused"));
        // The second cancel neither replaces the reason nor calls the listener again.
        signal->cancel(QStringLiteral("later reason"));
        QCOMPARE(heard, 1);
        QCOMPARE(unsubscribedHeard, 0);

        try {
            signal->checkpoint();
            // Without this, a checkpoint that returned normally would skip the catch block and the
            // test would pass.
            QFAIL("checkpoint did not throw");
        } catch (const Cancelled &reason) {
            QCOMPARE(reason.reason, QStringLiteral("paused"));
        }

        // A listener that arrives late hears at once.
        int late = 0;
        QCOMPARE(signal->subscribe([&] { ++late; }), 0);
        QCOMPARE(late, 1);
    }

    void cancelSignalCarriesAnyError()
    {
        auto signal = CancelSignal::make();
        // An exception can be the reason instead of a text; its message is still readable through
        // errorText().
        signal->cancel(std::make_exception_ptr(ApiException(QStringLiteral("Urmărire oprită"))));
        QCOMPARE(errorText(signal->reason()), QStringLiteral("Urmărire oprită"));
    }

    void delayEndsEarlyOnCancellation()
    {
        auto signal = CancelSignal::make();
        QTimer::singleShot(20, [signal] { signal->cancel(QStringLiteral("paused")); });
        QElapsedTimer clock;
        clock.start();
        const auto outcome = runSync(cancellableDelay(60s, signal));
        // The limit lies far above the 20 ms of the timer and far below the 60 s of the wait, so a
        // slow machine does not fail the test.
        QVERIFY(clock.elapsed() < 30000);
        QCOMPARE(outcome.errorText(), QStringLiteral("paused"));

        // Already cancelled: fails before waiting at all.
        QCOMPARE(runSync(cancellableDelay(60s, signal)).errorText(), QStringLiteral("paused"));
        // Not cancelled: an ordinary wait.
        QVERIFY(runSync(cancellableDelay(10ms, CancelSignal::make())).ok());
        // A null signal is allowed and means a wait that cannot be cancelled.
        QVERIFY(runSync(cancellableDelay(10ms, nullptr)).ok());
    }

    void spawnedErrorsReachTheHook()
    {
        QStringList reported;
        Async::setErrorHook([&](std::exception_ptr e) { reported.append(errorText(e)); });
        // The lambda object is gone after this statement, but its coroutine resumes 5 ms later. It
        // captures nothing, so nothing it uses is lost.
        Async::spawn([]() -> QCoro::Task<> {
            co_await QCoro::sleepFor(5ms);
            throw ApiException(QStringLiteral("after a wait"));
        }());
        // The unreachable co_return makes this lambda a coroutine, so the exception ends up in the
        // task instead of escaping from the call.
        Async::spawn([]() -> QCoro::Task<int> { throw std::runtime_error("at once"); co_return 1; }());
        QTRY_COMPARE(reported.size(), 2);
        // Errors arrive in the order they happen, not in the order of spawning: the second task
        // fails first.
        QCOMPARE(reported, (QStringList{QStringLiteral("at once"), QStringLiteral("after a wait")}));
        // The hook refers to the local list and must not outlive it.
        Async::setErrorHook({});
    }

    void writeChainRunsInCallOrderAndIsolatesFailures()
    {
        WriteChain chain;
        QStringList log;
        // Builds a step without starting it, so the chain decides when it runs. The inner lambda
        // copies the name, duration and failure flag because these parameters are gone by then.
        auto step = [&log](QString name, std::chrono::milliseconds duration, bool fail) {
            return [&log, name, duration, fail]() -> QCoro::Task<> {
                log << name + QStringLiteral(" starts");
                co_await QCoro::sleepFor(duration);
                log << name + QStringLiteral(" ends");
                if (fail)
                    throw ApiException(name + QStringLiteral(" failed"));
            };
        };
        // Logs what the caller of enqueue() sees, in the same list as the steps themselves.
        // Catching the exception lets a's failure be one more entry.
        auto completions = [&log](QCoro::Task<> task, QString name) -> QCoro::Task<> {
            try {
                co_await std::move(task);
                log << name + QStringLiteral(" completed");
            } catch (const ApiException &e) {
                log << e.error;
            }
        };
        // The first step is the slowest: the others must still wait for it.
        auto a = completions(chain.enqueue(step(QStringLiteral("a"), 60ms, true)), QStringLiteral("a"));
        auto b = completions(chain.enqueue(step(QStringLiteral("b"), 0ms, false)), QStringLiteral("b"));
        auto c = completions(chain.enqueue(step(QStringLiteral("c"), 5ms, false)), QStringLiteral("c"));
        // Waiting for c alone is enough: the chain runs in order, so a and b have ended by then.
        QVERIFY(runSync(std::move(c)).ok());
        // "a failed" comes before "b starts", so the caller hears of the failure before the next
        // step begins, and that failure does not stop b.
        QCOMPARE(log,
                 (QStringList{"a starts", "a ends", "a failed", "b starts", "b ends", "b completed", "c starts",
                              "c ends", "c completed"}));
    }
};

QTEST_GUILESS_MAIN(AsyncTest)
#include "tst_async.moc"
