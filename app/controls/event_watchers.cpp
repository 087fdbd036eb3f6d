/*
 * Moves an event filter along with its target and lets two subclasses react to what it sees.
 * setTarget() asks watchedOf() which object to filter, and watch() swaps the filter over to it.
 * One eventFilter() turns Enter into Space for the target; the other pairs a press with its
 * release on the window and moves focus after a tap.
 */
#include "controls/event_watchers.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QStyleHints>

void EventWatcher::setTarget(QQuickItem *target)
{
    if (target == m_target)
        return;
    if (m_target)
        disconnect(m_target, &QQuickItem::windowChanged, this, nullptr);
    m_target = target;
    // The lambda reads m_target when it runs, so each window change asks watchedOf() afresh.
    if (m_target) // a watcher of the window follows the item into another one
        connect(m_target, &QQuickItem::windowChanged, this, [this] { watch(watchedOf(m_target)); });
    watch(watchedOf(m_target));
    emit targetChanged();
}

void EventWatcher::watch(QObject *object)
{
    if (object == m_watched)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = object;
    if (m_watched)
        m_watched->installEventFilter(this);
}

bool EnterActivates::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // The keypad's Enter carries KeypadModifier, so that one is allowed; Ctrl+Enter or Shift+Enter
    // passes through untouched.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier)
        return false;
    // Handed on as the Space key, so every button presses, shows it and clicks the same way.
    QKeyEvent space(event->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key->isAutoRepeat());
    // The Space event passes through this same filter, where the key check lets it by, so there is
    // no recursion.
    QCoreApplication::sendEvent(watched, &space);
    event->setAccepted(space.isAccepted());
    return space.isAccepted();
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
    QQuickItem *catcher = target();
    // A release counts after a recorded press, and the target must still be in a window.
    if (!m_pressed || !catcher || !catcher->window())
        return false;
    m_pressed = false;
    // A drag (scrolling the page) is not a tap.
    if ((mouse->scenePosition() - m_pressedAt).manhattanLength() > QGuiApplication::styleHints()->startDragDistance())
        return false;
    QQuickItem *focused = catcher->window()->activeFocusItem();
    const bool textField = focused && focused->metaObject()->indexOfProperty("cursorPosition") >= 0;
    if (textField && !focused->contains(focused->mapFromScene(mouse->scenePosition())))
        catcher->forceActiveFocus();
    return false;
}
