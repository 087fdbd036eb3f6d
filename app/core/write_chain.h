#pragma once

#include "core/one_shot.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

// Runs write steps one at a time in call order. A step waits for the one before it, ignores that
// step's failure, and its own outcome goes only to whoever awaits it.
class WriteChain {
public:
    using Step = std::function<QCoro::Task<>()>;

    QCoro::Task<> enqueue(Step step);

private:
    std::shared_ptr<Latch> m_tail;
};
