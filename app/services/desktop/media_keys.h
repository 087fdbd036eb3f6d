#pragma once

#include <QObject>

class AppPlayer;

// The keyboard's media keys (play/pause, next, previous, stop) for the app-wide player while
// another window has the focus. Where another program holds a key already, that key stays its.
class MediaKeys : public QObject {
    Q_OBJECT
public:
    explicit MediaKeys(AppPlayer &player, QObject *parent = nullptr);
    ~MediaKeys() override;

    // From the message window's procedure: one of the keys was pressed.
    void pressed(int key);

private:
    AppPlayer &m_player;
    void *m_window = nullptr; // a message-only window the keys are sent to
};
