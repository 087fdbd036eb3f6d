#pragma once

#include "features/library/transfers_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class DownloadService;

// The transfers page: one card per transfer of the download manager, newest first.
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

private:
    void sync();

    DownloadService &m_service;
    TransfersModel m_cards;
};
