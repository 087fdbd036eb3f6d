#pragma once

#include <functional>
#include <optional>

// How fast a transfer goes, when its source tells: bytes per second and seconds left.
struct TransferRate {
    std::optional<double> bytesPerSecond;
    std::optional<int> secondsLeft;
};
using RateCallback = std::function<void(const TransferRate &)>;
