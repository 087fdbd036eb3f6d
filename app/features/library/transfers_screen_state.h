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
    // Whether "Golește lista" has anything to take off.
    Q_PROPERTY(bool anyEnded READ anyEnded NOTIFY anyEndedChanged)
public:
    explicit TransfersScreenState(DownloadService &service, QObject *parent = nullptr);
    // One per engine, made by the composition root with that engine's download manager.
    static TransfersScreenState *create(QQmlEngine *engine, QJSEngine *);

    TransfersModel *cards() { return &m_cards; }

    // Not awaited: the card changes when the service says so.
    Q_INVOKABLE void pause(const QString &id);
    Q_INVOKABLE void resume(const QString &id);
    Q_INVOKABLE void cancel(const QString &id);
    // After the user confirmed: one transfer, or every one that ended, off the list.
    Q_INVOKABLE void removeFromList(const QString &id);
    Q_INVOKABLE void clearList();
    bool anyEnded() const { return m_anyEnded; }

signals:
    void anyEndedChanged();

private:
    void sync();

    DownloadService &m_service;
    TransfersModel m_cards;
    bool m_anyEnded = false;
};
