#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// Watches the events of an item (or of its window) for a control, never consuming one that it
// does not handle.
class EventWatcher : public QObject {
    Q_OBJECT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
public:
    using QObject::QObject;

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);

signals:
    void targetChanged();

protected:
    // The object whose events are watched: the target itself unless a watcher wants its window.
    virtual QObject *watchedOf(QQuickItem *target) const { return target; }

private:
    void watch(QObject *object);

    QPointer<QQuickItem> m_target;
    QPointer<QObject> m_watched;
};

// Makes Enter and Return press a button the way Space does (Qt Quick's buttons answer Space only),
// so the button shows its press and acts on release.
class EnterActivates : public EventWatcher {
    Q_OBJECT
    QML_ELEMENT
public:
    using EventWatcher::EventWatcher;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Takes the keyboard focus from a text field when a tap lands outside it, giving it to the target.
// Watches the target's window, where every tap passes before any item sees it.
class FocusDropper : public EventWatcher {
    Q_OBJECT
    QML_ELEMENT
public:
    using EventWatcher::EventWatcher;

protected:
    QObject *watchedOf(QQuickItem *target) const override { return target ? target->window() : nullptr; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointF m_pressedAt;
    bool m_pressed = false;
};
