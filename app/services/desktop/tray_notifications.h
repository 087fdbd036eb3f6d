#pragma once

#include "services/desktop/notifier.h"

#include <QString>

// Windows' notification area: a Sonivra icon that shows each notice as a balloon (a toast on
// Windows 10 and later); a click on it is the notice's first action.
class TrayNotifications : public Notifier {
    Q_OBJECT
public:
    explicit TrayNotifications(QObject *parent = nullptr);
    ~TrayNotifications() override;

    void show(const Notice &notice, std::function<void(uint id)> shown = {}) override;

    // The message window's answer to the icon's messages (for its window procedure).
    void clicked();

private:
    void *m_window = nullptr; // a message-only window that hears the icon
    bool m_added = false;
    uint m_last = 0; // the id of the notice shown last
    QString m_lastAction; // its first action's key
};
