#pragma once

#include "core/write_chain.h"
#include "services/downloads/transfer.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

// The download manager: every transfer of the process, persisted as one list, newest first.
class DownloadService : public QObject {
    Q_OBJECT

public:
    static DownloadService &I();
    explicit DownloadService(QObject *parent = nullptr);

    // A read-only snapshot of the list, newest first.
    QList<Transfer::Ptr> tasks() const { return m_transfers; }

    // Reads the stored list once per process. Unfinished transfers come back paused.
    QCoro::Task<> load();

    // Writes a snapshot of the whole list taken now; writes reach the store one at a time, in call
    // order. Fails with "Nu pot salva lista descărcărilor." when the store refuses this write.
    QCoro::Task<> _persist();

signals:
    void changed();

protected:
    QList<Transfer::Ptr> m_transfers;

private:
    WriteChain m_saveChain;
    bool m_loaded = false;
};
