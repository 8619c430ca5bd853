// Everything a session writes to its broker: one send operation (outbound topic alias, encode, write,
// keep-alive time, packet log) and on top of it the user's publish with the checks against the limits
// the broker announced, the Receive Maximum window, packet identifiers, SUBSCRIBE and UNSUBSCRIBE, and
// what becomes of the publishes in flight and of unconfirmed unsubscribes when a new connection finds
// the broker's session kept or gone.
#pragma once

#include <mqtt_engine/failure.hpp>
#include <mqtt_engine/session.hpp>
#include <mqtt_engine/transport.hpp>

#include <asio/awaitable.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace mqtt_engine::session {

// Writes one packet and logs it; the row's sequence number. `topic` is the topic to show (and to
// read as Sparkplug) instead of the packet's own; `answers` the row this packet answers; `attention`
// marks the row in the same change that logs it.
asio::awaitable<std::expected<std::uint64_t, Failure>> send_packet(Session& s, Connection& link, mqtt_core::Packet packet,
                                                                   std::optional<std::string> topic = std::nullopt,
                                                                   std::optional<std::uint64_t> answers = std::nullopt,
                                                                   bool attention = false);

// Checks a user's publish, then sends it (QoS 0) or queues it for the window. A refusal is recorded in
// the request and is no failure of the connection.
asio::awaitable<std::optional<Failure>> publish(Session& s, Connection& link, Outgoing outgoing,
                                                std::optional<std::uint64_t> request);

// The refusal text of the checks, or none when the publish may go out.
std::optional<std::string> publish_refusal(const Session& s, const Outgoing& outgoing);
// The PUBLISH a request becomes (packet identifier 0).
mqtt_core::Publish build_publish(const Session& s, const Outgoing& outgoing);

asio::awaitable<std::optional<Failure>> pump_queue(Session& s, Connection& link);
asio::awaitable<std::optional<Failure>> send_publish(Session& s, Connection& link, mqtt_core::Publish publish,
                                                     std::optional<std::uint64_t> request);
asio::awaitable<std::optional<Failure>> send_subscribe(Session& s, Connection& link, std::size_t index);
// Sends UNSUBSCRIBE for one filter, which stays unconfirmed until its UNSUBACK; nothing when every
// identifier is in use (the user can ask again).
asio::awaitable<std::optional<Failure>> send_unsubscribe(Session& s, Connection& link, const std::string& filter);

// The next free identifier, never 0; none when every one is in use.
std::optional<std::uint16_t> next_packet_id(Session& s);

std::vector<std::optional<std::uint64_t>> inflight_requests(const Session& s);
void clear_inflight(Session& s);
void fail_session_lost(Session& s, const std::vector<std::optional<std::uint64_t>>& requests);
// A kept broker session still holds the subscriptions of the unconfirmed unsubscribes: UNSUBSCRIBE
// goes out for each again. A new one never had them: they are only forgotten.
asio::awaitable<std::optional<Failure>> resend_unsubscribes(Session& s, Connection& link);
void forget_unconfirmed_unsubscribes(Session& s);

struct Resend {
    std::uint16_t pid = 0;
    std::uint8_t stage = 0;
    mqtt_core::Publish publish;
};
// What a resumed session sends again, in the order the publishes were first sent.
std::vector<Resend> resend_list(const Session& s);

}  // namespace mqtt_engine::session
