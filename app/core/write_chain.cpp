/*
 * Queues steps by latch: each call leaves its own latch as the tail and waits for the one it
 * replaced.
 */
#include "core/write_chain.h"

QCoro::Task<> WriteChain::enqueue(Step step)
{
    auto previous = std::exchange(m_tail, std::make_shared<Latch>());
    auto mine = m_tail;
    if (previous)
        co_await previous->wait();
    std::exception_ptr failure;
    try {
        co_await step();
    } catch (...) {
        failure = std::current_exception();
    }
    // Set before rethrowing, or a failed step would block those behind it.
    mine->set();
    if (failure)
        std::rethrow_exception(failure);
}
