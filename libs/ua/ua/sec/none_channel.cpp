/*
 * Decides which token ids and sequence numbers a channel takes from its peer, and how long a token
 * is granted for. Installing a token leaves the replaced id acceptable until a chunk arrives under
 * the current one. Sequence checking keeps its own state, which a new token does not touch, so the
 * numbering runs on across renewals.
 */
#include <ua/sec/none_channel.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace ua::sec {

std::uint32_t revise_lifetime(std::uint32_t requested, std::uint32_t max_lifetime_ms) {
    constexpr std::uint32_t floor_ms = 10'000;
    if (requested == 0) requested = max_lifetime_ms;
    // The floor is itself capped, so a maximum below 10 seconds wins: with a maximum of 5000, a
    // request of 1000 yields 5000.
    return std::max(std::min(requested, max_lifetime_ms), std::min(floor_ms, max_lifetime_ms));
}

void NoneChannel::install(const wire::ChannelSecurityToken& token) {
    if (current_ && current_->token_id != token.token_id) previous_token_ = current_->token_id;
    channel_id_ = token.channel_id;
    current_ = token;
    // Only the first token is sent with at once; later ones wait for use_newest().
    if (send_token_ == 0) send_token_ = token.token_id;
}

Outcome<void> NoneChannel::accept_token(std::uint32_t token_id) {
    if (current_ && token_id == current_->token_id) {
        previous_token_.reset();
        return {};
    }
    if (previous_token_ && token_id == *previous_token_) return {};
    return failure(status::Bad_SecureChannelTokenUnknown, fmt::format("the token {} is not in use", token_id));
}

Outcome<void> NoneChannel::accept_sequence(std::uint32_t sequence) {
    // The first number received is accepted whatever its value; a refused number leaves the state
    // unchanged.
    if (last_received_) {
        const std::uint32_t last = *last_received_;
        // A sender need not wrap at 4294966271: it may count on to the largest number first.
        const bool next = last != std::numeric_limits<std::uint32_t>::max() && sequence == last + 1;
        // After a wrap the sender may start again at any number below 1024.
        const bool wrapped = last >= 4294966271u && sequence < 1024;
        if (!next && !wrapped)
            return failure(status::Bad_SequenceNumberInvalid,
                           fmt::format("sequence number {} follows {}", sequence, *last_received_));
    }
    last_received_ = sequence;
    return {};
}

}  // namespace ua::sec
