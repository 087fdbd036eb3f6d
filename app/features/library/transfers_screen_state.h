#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class DownloadService;

// The transfers page: one card per transfer of the download manager, newest first, rebuilt on
// every change the service announces.
class TransfersScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Each card: id, name, status, active, progress (0–1, or -1 for a moving bar), and the
    // buttons it offers: canPause, canResume, canCancel.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
public:
    explicit TransfersScreenState(QObject *parent = nullptr);
    TransfersScreenState(DownloadService &service, QObject *parent = nullptr);

    QVariantList cards() const { return m_cards; }

    // Not awaited: the card changes when the service says so.
    Q_INVOKABLE void pause(const QString &id);
    Q_INVOKABLE void resume(const QString &id);
    Q_INVOKABLE void cancel(const QString &id);

signals:
    void cardsChanged();

private:
    void rebuild();

    DownloadService &m_service;
    QVariantList m_cards;
};
