// One window per user. The first start holds a lock and listens on a socket in the user's own
// runtime folder; a later start hands its text over that socket and ends. Both sides check that
// the other runs as the same user.
#pragma once

#include "sonivra_engine.h"

#include <functional>
#include <map>
#include <string>

namespace host {

class SingleInstance {
public:
    enum class Role {
        first,      // this process runs the window
        handedOver, // a running one took the text: end now, successfully
        failed,     // a running one did not answer
    };

    // `folder` empty: the user's runtime folder (XDG_RUNTIME_DIR, else a private folder in /tmp).
    explicit SingleInstance(std::string folder = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // Becomes the first, or hands `text` (perhaps empty) to the running one.
    Role Claim(const std::string &text);
    // As the first: texts from later starts go to `receive`, on the UI thread.
    void Listen(std::function<void(const std::string &text)> receive);
    // Stops listening, before the event loop goes; later starts then run on their own.
    void Stop();

private:
    struct Connection {
        SonivraFdWatch *watch = nullptr;
        std::string text;
    };
    static void OnListener(void *self, int fd);
    static void OnConnection(void *self, int fd);
    void Close(int fd);

    std::string folder_;
    int lock_ = -1;
    int listener_ = -1;
    SonivraFdWatch *listener_watch_ = nullptr;
    std::map<int, Connection> connections_;
    std::function<void(const std::string &)> receive_;
};

} // namespace host
