/*
 * Lets one process per user act as the first instance and receive the texts of later starts. Claim
 * decides the role with a file lock: the holder opens a socket, and others connect, send their
 * text and wait for a one-byte answer. After Listen, OnListener accepts connections and
 * OnConnection collects each text until the sender ends it. Stop closes the connections and the
 * socket, while the lock stays held until destruction.
 */
#include "single_instance.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace host {

namespace {

// Limit for one received text: 65536 bytes are accepted, and one more closes the connection
// without an answer.
constexpr size_t maxText = 64 * 1024;

// A folder only this user can enter, or empty when there is none to be had.
std::string privateFolder(std::string folder)
{
    if (folder.empty()) {
        const char *runtime = std::getenv("XDG_RUNTIME_DIR");
        folder = runtime && *runtime ? std::string(runtime) + "/sonivra" : "/tmp/sonivra-" + std::to_string(getuid());
    }
    ::mkdir(folder.c_str(), 0700);
    struct stat info {};
    // lstat does not follow a symbolic link, so a link in the folder's place fails the directory
    // test. Any permission for group or others also fails: 0755 & 077 is 055.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077))
        return {};
    return folder;
}

bool sameUser(int fd)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
}

bool addressOf(const std::string &path, sockaddr_un &address)
{
    // The terminating zero needs room too, so a path as long as sun_path is already too long.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE could end the
        // process. send may take only part of the data, hence the loop.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

SingleInstance::SingleInstance(std::string folder) : folder_(privateFolder(std::move(folder))) {}

SingleInstance::~SingleInstance()
{
    // The socket file goes while the lock is still held. Released first, the lock could pass to a
    // new start whose fresh socket would then be removed.
    Stop();
    if (lock_ >= 0)
        ::close(lock_);
}

void SingleInstance::Stop()
{
    // Close erases the entry, so each round takes begin() anew instead of advancing an iterator.
    while (!connections_.empty())
        Close(connections_.begin()->first);
    sonivra_platform_unwatch_fd(listener_watch_);
    listener_watch_ = nullptr;
    receive_ = nullptr;
    if (listener_ >= 0) {
        ::close(listener_);
        ::unlink((folder_ + "/vemra.socket").c_str());
        listener_ = -1;
    }
}

SingleInstance::Role SingleInstance::Claim(const std::string &text)
{
    if (folder_.empty())
        return Role::first; // nowhere safe to meet: every start runs on its own
    const std::string socketPath = folder_ + "/vemra.socket";
    sockaddr_un address{};
    if (!addressOf(socketPath, address))
        return Role::first;

    // O_CLOEXEC keeps a program started from here from inheriting the descriptor, which would hold
    // the lock after this process ends.
    lock_ = ::open((folder_ + "/vemra.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_ >= 0 && ::flock(lock_, LOCK_EX | LOCK_NB) == 0) {
        // The lock is ours for as long as we run: a socket left by one that crashed goes.
        ::unlink(socketPath.c_str());
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (listener_ >= 0
            && (::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listener_, 8) != 0)) {
            ::close(listener_);
            // Without a listener this start still counts as first; Listen then does nothing.
            listener_ = -1;
        }
        return Role::first;
    }
    if (lock_ < 0)
        return Role::first;
    ::close(lock_);
    lock_ = -1;

    // Another start holds the lock; it may still be on its way to listening.
    using namespace std::chrono;
    // One deadline for connecting and for the answer: if connecting takes one second, two remain
    // for the reply.
    const auto giveUp = steady_clock::now() + seconds(3);
    int fd = -1;
    while (steady_clock::now() < giveUp) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
            break;
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        std::this_thread::sleep_for(milliseconds(50));
    }
    if (fd < 0)
        return Role::failed;
    bool taken = false;
    // The shutdown marks the end of the text. The receiver answers only after it, so without it
    // both sides would wait.
    if (sameUser(fd) && writeAll(fd, text.data(), text.size()) && ::shutdown(fd, SHUT_WR) == 0) {
        pollfd wait{fd, POLLIN, 0};
        // Kept from going below zero, because poll takes a negative timeout as waiting without
        // end.
        const int left = int(duration_cast<milliseconds>(giveUp - steady_clock::now()).count());
        char ack = 0;
        taken = ::poll(&wait, 1, left > 0 ? left : 0) == 1 && ::recv(fd, &ack, 1, 0) == 1 && ack == '1';
    }
    ::close(fd);
    return taken ? Role::handedOver : Role::failed;
}

void SingleInstance::Listen(std::function<void(const std::string &)> receive)
{
    if (listener_ < 0)
        return;
    receive_ = std::move(receive);
    listener_watch_ = sonivra_platform_watch_fd(listener_, &SingleInstance::OnListener, this);
}

void SingleInstance::OnListener(void *self, int fd)
{
    auto *instance = static_cast<SingleInstance *>(self);
    // One notice may stand for several waiting connections. The listener does not block, so
    // accept4 fails once none is left.
    for (;;) {
        const int connection = ::accept4(fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection < 0)
            return;
        if (!sameUser(connection)) {
            ::close(connection);
            continue;
        }
        instance->connections_[connection].watch = sonivra_platform_watch_fd(connection, &SingleInstance::OnConnection, instance);
    }
}

void SingleInstance::OnConnection(void *self, int fd)
{
    auto *instance = static_cast<SingleInstance *>(self);
    auto found = instance->connections_.find(fd);
    if (found == instance->connections_.end())
        return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // What has arrived stays in the connection's entry, and the next notice continues from
        // there.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return; // more to come
        if (n < 0 || found->second.text.size() + size_t(n) > maxText) {
            instance->Close(fd);
            return;
        }
        if (n == 0)
            break;
        found->second.text.append(buffer, size_t(n));
    }
    // Moved out first because Close erases the entry that holds it. An empty text is delivered
    // like any other.
    const std::string text = std::move(found->second.text);
    // The answer says the text arrived whole, not that receive_ has dealt with it.
    writeAll(fd, "1", 1);
    instance->Close(fd);
    if (instance->receive_)
        instance->receive_(text);
}

void SingleInstance::Close(int fd)
{
    const auto found = connections_.find(fd);
    if (found == connections_.end())
        return;
    // The watch ends before the descriptor closes, since the system may give the same number to
    // the next connection.
    sonivra_platform_unwatch_fd(found->second.watch);
    ::close(fd);
    connections_.erase(found);
}

} // namespace host
