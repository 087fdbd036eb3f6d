#pragma once

#include "features/library/transfers_model.h"

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class DownloadService;

// The transfers page: one card per transfer of the download manager, newest first. Bytes arrive
// far more often than the screen is drawn: the cards follow at most once a frame.
class TransfersScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TransfersModel *cards READ cards CONSTANT)
public:
    explicit TransfersScreenState(QObject *parent = nullptr);
    TransfersScreenState(DownloadService &service, QObject *parent = nullptr);

    TransfersModel *cards() { return &m_cards; }

    // Not awaited: the card changes when the service says so.
    Q_INVOKABLE void pause(const QString &id);
    Q_INVOKABLE void resume(const QString &id);
    Q_INVOKABLE void cancel(const QString &id);

    static constexpr std::chrono::milliseconds frame{16};

private:
    void serviceChanged();
    void sync();

    DownloadService &m_service;
    TransfersModel m_cards;
    QTimer m_frame; // after a sync, the next one waits for this to run out
    bool m_pending = false;
};
