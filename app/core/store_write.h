#pragma once

#include <QString>
#include <optional>

// One change of a batch written to the preferences store: the key set to `value`, or removed
// when there is none.
struct StoreWrite {
    QString key;
    std::optional<QString> value;
};
