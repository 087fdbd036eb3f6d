#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

// The system's share sheet. The host's plugin registers the implementation at start.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    // Completes when the sheet has been dismissed.
    virtual QCoro::Task<> shareFiles(QStringList paths) = 0;

    static ShareSheet *current();
    static void install(ShareSheet *sheet);
};
