// One chunk of a connection's secure channel as the traffic tap hands it over: its bytes and
// header values, when it was captured, and what the connection and the trace view read off it
// (the OpenSecureChannel and CreateSession facts, the session facts, its part in publishing).
#pragma once

#include <opc_engine/engine/shared.hpp>
#include <opc_engine/stack/identity.hpp>

#include <ua/client/tap.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace opc_engine::engine::conn {

struct OpenChannelFacts {
    bool received = false;
    std::optional<std::int64_t> clock_offset_ms;  // a received response with a timestamp
    std::vector<std::uint8_t> certificate;        // the sender certificate; empty when none
};

struct CreateSessionFacts {
    std::vector<std::uint8_t> server_certificate;
    std::vector<stack::EndpointCertificate> endpoints;
};

enum class PublishRole : std::uint8_t {
    None,
    RequestSent,
    AnsweredWithWait,
    AnsweredWithoutWait,
    AnsweredCountedOnly,
    OtherAnswer,
};

struct TapEvent {
    std::vector<std::uint8_t> bytes;
    std::uint32_t secure_channel_id = 0;
    std::uint32_t token_id = 0;
    std::uint32_t sequence_number = 0;
    std::uint32_t request_id = 0;
    ua::wire::Direction direction = ua::wire::Direction::Sent;
    bool redacted = false;       // some bytes of the copy were replaced by "*"
    shared::Clock::time_point captured_at;
    WallTime captured_wall;
    std::optional<OpenChannelFacts> open_channel;
    std::optional<CreateSessionFacts> create_session;
    std::optional<double> revised_session_timeout_ms;
    std::optional<std::string> session_name;
    std::optional<shared::SecurityToken> security_token;
    std::optional<opc_core::NodeId> session_id;
    PublishRole publish_role = PublishRole::None;
    std::optional<shared::Clock::duration> publish_wait;
    std::uint32_t publishes_awaiting = 0;

    // Kept aside when the queue is full: the certificate check and the session facts need it.
    bool important() const { return open_channel || create_session || session_id || session_name; }
};

// Turns the tap's chunks into events: reads the facts of single-chunk messages and follows the
// PublishRequests of the channel by request id. The copies of the bytes it hands on keep no
// secret: an ActivateSession request's clear-text password or token data and the nonces of
// OpenSecureChannel messages are masked with "*" (facts are read from the real bytes first). The
// chunks of an ActivateSession request are held until its last one, so that a password across a
// chunk boundary is found. Meanwhile received chunks pass at once, and other sent chunks wait
// behind the held request, so that the records of each direction leave in chunk order (a capture
// file keeps that order); at 64 held chunks everything held is released. Called on the channel's
// executor only.
class TapReader {
public:
    static constexpr std::size_t max_held = 64;
    // A PublishRequest unanswered this long is forgotten when the next one is sent, so that a
    // server that drops answers cannot grow the list without bound.
    static constexpr std::chrono::seconds publish_forgotten_after{300};

    // `now` is the capture clock; tests move their own.
    explicit TapReader(std::function<shared::Clock::time_point()> now = shared::Clock::now) : now_(std::move(now)) {}

    // The events this chunk releases, in chunk order: usually its own, none while it is held.
    std::vector<TapEvent> read(const ua::client::TapChunk& chunk);

private:
    TapEvent event_of(const ua::client::TapChunk& chunk);
    void release_held(std::vector<TapEvent>& out);

    void pass(TapEvent event, std::vector<TapEvent>& out);

    struct Held {
        TapEvent event;
        bool part = false;  // of the ActivateSession request, rather than sent behind it
    };

    std::function<shared::Clock::time_point()> now_;
    std::map<std::uint32_t, shared::Clock::time_point> publishes_;  // request id -> sent at
    std::vector<Held> held_;  // from the first chunk of an ActivateSession request on
};

}  // namespace opc_engine::engine::conn
