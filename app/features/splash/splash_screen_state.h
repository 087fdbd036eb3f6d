#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The splash page's clock: after `delay` it asks once to be replaced by the home shell, and
// never when it is no longer shown.
class SplashScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int delay READ delay WRITE setDelay NOTIFY delayChanged)
    Q_PROPERTY(bool shown MEMBER m_shown NOTIFY shownChanged)
public:
    explicit SplashScreenState(QObject *parent = nullptr);

    int delay() const { return m_timer.interval(); }
    void setDelay(int ms);

    Q_INVOKABLE void start();
    Q_INVOKABLE void finish();

signals:
    void goHome();
    void delayChanged();
    void shownChanged();

private:
    QTimer m_timer;
    bool m_shown = true;
    bool m_done = false;
};
