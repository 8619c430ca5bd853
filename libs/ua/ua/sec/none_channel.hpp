// Secure channel state shared by both ends with security policy None (OPC 10000-6 §6.7): the
// channel id, the current and the previous token, and the sequence numbers each way.
#pragma once

#include <ua/wire/error.hpp>
#include <ua/wire/services.hpp>

#include <cstdint>
#include <optional>

namespace ua::sec {

// The token lifetimes a server grants: the request, capped, with a floor so renewal never runs
// hot, and a default for a request of 0.
std::uint32_t revise_lifetime(std::uint32_t requested, std::uint32_t max_lifetime_ms);

class NoneChannel {
public:
    std::uint32_t channel_id() const { return channel_id_; }
    std::uint32_t send_token() const { return send_token_; }
    const std::optional<wire::ChannelSecurityToken>& current() const { return current_; }

    // A newly issued or renewed token. The receiver takes the new token and keeps the old one
    // until the peer first uses the new one.
    void install(const wire::ChannelSecurityToken& token);
    // The sender switches to the newest token (the client does so once the renewal answer is in;
    // the server once the client used it).
    void use_newest() { if (current_) send_token_ = current_->token_id; }

    // A received MSG or CLO token: the current one, or the previous one until the current one was seen.
    Outcome<void> accept_token(std::uint32_t token_id);
    // Received sequence numbers follow each other by one, wrapping below 1024.
    Outcome<void> accept_sequence(std::uint32_t sequence);

    // The number for the next chunk sent, advanced by `wire::split_message`.
    std::uint32_t& send_sequence() { return send_sequence_; }

private:
    std::uint32_t channel_id_ = 0;
    std::optional<wire::ChannelSecurityToken> current_;
    std::optional<std::uint32_t> previous_token_;
    std::uint32_t send_token_ = 0;
    std::uint32_t send_sequence_ = 1;
    std::optional<std::uint32_t> last_received_;
};

}  // namespace ua::sec
