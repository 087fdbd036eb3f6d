#pragma once

#include <QString>
#include <optional>

// One change of a batch written to the preferences store: the key set to `value`, or removed
// when there is none; or, with `copyOf`, set to what that key holds (left as it is when that
// key holds nothing), without the text passing through the caller.
struct StoreWrite {
    QString key;
    std::optional<QString> value;
    std::optional<QString> copyOf = std::nullopt;
};
