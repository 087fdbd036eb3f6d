/*
 * finish() runs from the one-shot timer, 2100 ms by default, or from a direct call; m_done keeps
 * goHome from going out twice.
 */
#include "features/splash/splash_screen_state.h"

SplashScreenState::SplashScreenState(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(2100);
    connect(&m_timer, &QTimer::timeout, this, &SplashScreenState::finish);
}

void SplashScreenState::setDelay(int ms)
{
    if (ms == m_timer.interval())
        return;
    m_timer.setInterval(ms);
    emit delayChanged();
}

void SplashScreenState::start()
{
    if (!m_done)
        m_timer.start();
}

void SplashScreenState::finish()
{
    // An early call cancels the timeout still pending.
    m_timer.stop();
    if (!m_shown || m_done)
        return;
    m_done = true;
    emit goHome();
}
