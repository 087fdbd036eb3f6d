#pragma once

#include "core/platform/installable.h"

#include <QCoro/QCoroTask>
#include <QStringList>

// The system's share sheet. The host's plugin registers the implementation at start.
class ShareSheet : public Installable<ShareSheet> {
public:
    virtual ~ShareSheet() = default;
    // Completes when the sheet has been dismissed.
    virtual QCoro::Task<> shareFiles(QStringList paths) = 0;
};

extern template class Installable<ShareSheet>;
