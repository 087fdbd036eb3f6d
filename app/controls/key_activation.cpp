/*
 * Holds two independent event filters, one on a button and one on a window. Enter and Return reach
 * the button as a Space event sent synchronously, whose acceptance decides whether the original
 * key is swallowed. Mouse presses are remembered until their release, which may then hand focus to
 * the target. Window changes come in through watch().
 */
#include "controls/key_activation.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QStyleHints>

void EnterActivates::setTarget(QQuickItem *target)
{
    if (target == m_target)
        return;
    if (m_target)
        m_target->removeEventFilter(this);
    m_target = target;
    if (m_target)
        m_target->installEventFilter(this);
    emit targetChanged();
}

bool EnterActivates::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier)
        return false;
    // Handed on as the Space key, so every button presses, shows it and clicks the same way.
    QKeyEvent space(event->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key->isAutoRepeat());
    QCoreApplication::sendEvent(watched, &space);
    // The original takes over the answer to Space: if the button ignored it, returning false lets
    // the Enter event continue to the button.
    event->setAccepted(space.isAccepted());
    return space.isAccepted();
}

void FocusDropper::setTarget(QQuickItem *target)
{
    if (target == m_target)
        return;
    if (m_target)
        disconnect(m_target, nullptr, this, nullptr);
    m_target = target;
    if (m_target) {
        connect(m_target, &QQuickItem::windowChanged, this, &FocusDropper::watch);
        // windowChanged reports later moves, so a window the item already has must be picked up
        // here.
        watch(m_target->window());
    }
    emit targetChanged();
}

// The window may be null when the item leaves its scene; the old filter is then removed and none
// is installed.
void FocusDropper::watch(QQuickWindow *window)
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool FocusDropper::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressed = true;
        m_pressedAt = mouse->scenePosition();
        return false;
    }
    if (!m_pressed || !m_target || !m_window)
        return false;
    m_pressed = false;
    // A drag (scrolling the page) is not a tap.
    if ((mouse->scenePosition() - m_pressedAt).manhattanLength() > QGuiApplication::styleHints()->startDragDistance())
        return false;
    QQuickItem *focused = m_window->activeFocusItem();
    // Text inputs are recognised by their cursorPosition property, which avoids depending on a
    // particular type.
    const bool textField = focused && focused->metaObject()->indexOfProperty("cursorPosition") >= 0;
    // contains() expects the item's own coordinates, hence the mapping from the scene.
    if (textField && !focused->contains(focused->mapFromScene(mouse->scenePosition())))
        m_target->forceActiveFocus();
    return false;
}
