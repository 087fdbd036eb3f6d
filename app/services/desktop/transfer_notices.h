#pragma once

#include "services/downloads/transfer.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

class DownloadService;
class Notifier;

// Tells the desktop when transfers end while the window is in the background: one notification
// for one transfer, one summary for several that end close together.
class AppSettings;

class TransferNotices : public QObject {
    Q_OBJECT
public:
    // Tells of endings while `settings` has notifications on.
    TransferNotices(DownloadService &downloads, AppSettings &settings, Notifier &desktop, QObject *parent = nullptr);

    // What ended, as the notification tells it.
    struct Ending {
        QString fileName;
        std::optional<QString> error; // with a failure: the transfer's message
    };
    // The notification for endings gathered together.
    static QString summary(const QList<Ending> &endings);
    static QString body(const QList<Ending> &endings);

    // Endings this close to the previous one join its notification.
    std::chrono::milliseconds gatherFor = std::chrono::milliseconds(1500);
    // Tests stand in for the window's state; the platform's file manager shows the folder.
    std::function<bool()> windowActive;
    std::function<void()> openFolder;

private:
    void ended(const Transfer::Ptr &t);
    void flush();

    AppSettings &m_settings;
    Notifier &m_desktop;
    QList<Ending> m_gathered;
    QTimer m_gather;
};
