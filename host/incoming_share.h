// The host's side of the "sonivra/incoming" channel. A text shared at launch, or handed over by a
// later start before the application listens, waits here until the application asks for it
// ("takeInitial"); one that comes while it listens goes straight to it ("sharedText").
#pragma once

#include "sonivra_engine.h"

#include <optional>
#include <string>
#include <vector>

namespace host {

class IncomingShare {
public:
    explicit IncomingShare(std::optional<std::string> initial);
    ~IncomingShare();
    IncomingShare(const IncomingShare &) = delete;
    IncomingShare &operator=(const IncomingShare &) = delete;

    void Attach(SonivraEngine *engine);
    void Deliver(const std::string &text);

    // What a launch with these arguments shares: all of them, one space apart; none without any.
    static std::optional<std::string> FromArguments(const std::vector<std::string> &arguments);

private:
    static void OnCall(void *self, const uint8_t *call, size_t size, SonivraMethodReply *reply);

    SonivraEngine *engine_ = nullptr;
    std::optional<std::string> pending_;
};

} // namespace host
