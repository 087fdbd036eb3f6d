#pragma once

#include "features/library/transfers_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class DownloadService;
class QJSEngine;
class QQmlEngine;

// The transfers page: one card per transfer of the download manager, newest first.
class TransfersScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(TransfersModel *cards READ cards CONSTANT)
public:
    explicit TransfersScreenState(DownloadService &service, QObject *parent = nullptr);
    // One per engine, made by the composition root with that engine's download manager.
    static TransfersScreenState *create(QQmlEngine *engine, QJSEngine *);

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
