/*
 * Holds at most one shared text until the application takes it, and passes later ones on directly
 * when the application listens. Attach connects the object to the engine; from then on OnCall
 * answers requests from pending_, and Deliver fills pending_ only when sending fails.
 */
#include "incoming_share.h"

#include "standard_codec.h"

namespace host {

namespace codec = sonivra::codec;

namespace {
const char *const channel = "sonivra/incoming";
}

IncomingShare::IncomingShare(std::optional<std::string> initial) : pending_(std::move(initial)) {}

IncomingShare::~IncomingShare()
{
    // The engine holds `this` as user data, so the handler must go before the object does, and the
    // engine must still exist here.
    if (engine_)
        sonivra_engine_set_method_handler(engine_, channel, nullptr, nullptr);
}

void IncomingShare::Attach(SonivraEngine *engine)
{
    engine_ = engine;
    sonivra_engine_set_method_handler(engine, channel, &IncomingShare::OnCall, this);
}

void IncomingShare::Deliver(const std::string &text)
{
    const codec::Bytes call = codec::encodeCall({"sharedText", codec::Value(text)});
    // A newer text replaces one still waiting; they do not queue up.
    if (!engine_ || !sonivra_engine_send_method_call(engine_, channel, call.data(), call.size()))
        pending_ = text; // the application asks when it is ready
}

std::optional<std::string> IncomingShare::FromArguments(const std::vector<std::string> &arguments)
{
    std::string text;
    for (const auto &argument : arguments) {
        // Skipping empty arguments avoids doubled spaces: "a", "", "b" gives "a b".
        if (argument.empty())
            continue;
        if (!text.empty())
            text += ' ';
        text += argument;
    }
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

void IncomingShare::OnCall(void *self, const uint8_t *call, size_t size, SonivraMethodReply *reply)
{
    auto *share = static_cast<IncomingShare *>(self);
    const auto decoded = codec::decodeCall(call, size);
    codec::Bytes answer;
    if (!decoded || decoded->method != "takeInitial") {
        answer = codec::encodeError("unknown-method", decoded ? "no method " + decoded->method : "the call does not decode");
    } else {
        // Taken once: a return to the foreground later must not bring the same text back.
        answer = codec::encodeSuccess(share->pending_ ? codec::Value(*share->pending_) : codec::Value());
        share->pending_.reset();
    }
    sonivra_method_reply_send(reply, answer.data(), answer.size());
}

} // namespace host
