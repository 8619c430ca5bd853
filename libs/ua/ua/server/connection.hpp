// One server connection as a state machine over bytes: Hello, then the None secure channel and
// the discovery services. It does no I/O, so the socket loop and the fuzz target drive it alike.
// On bad input it answers with an ERR message and asks for the connection to be closed. Its
// deadlines (Hello, OpenSecureChannel, message completion, token expiry) are kept on its clock;
// the socket loop asks when the next one falls due and calls `on_time` then.
#pragma once

#include <ua/sec/channel_security.hpp>
#include <ua/sec/none_channel.hpp>
#include <ua/server/config.hpp>
#include <ua/wire/frame.hpp>
#include <ua/wire/services.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ua::server {

// The bytes of unfinished messages that all connections of one server hold together.
struct UnfinishedBytes {
    std::size_t held = 0;
    std::size_t peak = 0;  // the most they held at once
};

class ConnectionHandler {
public:
    struct Clock {
        std::function<std::int64_t()> steady_ms;    // for token expiry
        std::function<std::int64_t()> utc_ticks;    // for timestamps (DateTime ticks)
    };

    // `port` reads the listening port at answer time; `channel_id` is this connection's channel.
    // `shared` counts this connection's unfinished bytes with those of the others (it must outlive
    // the handler); without it the connection counts alone.
    ConnectionHandler(const ServerConfig& config, std::function<std::uint16_t()> port, std::uint32_t channel_id,
                      Clock clock = {}, UnfinishedBytes* shared = nullptr);
    ~ConnectionHandler();
    ConnectionHandler(const ConnectionHandler&) = delete;
    ConnectionHandler& operator=(const ConnectionHandler&) = delete;

    struct Output {
        std::vector<wire::Bytes> send;
        bool close = false;
    };

    Output on_bytes(wire::ByteSpan bytes);
    // When (on the steady clock, in ms) `on_time` next has work; none once closed.
    std::optional<std::int64_t> next_deadline_ms() const;
    // Sends the answers to Publish requests that are ready; ends the connection when a deadline
    // has passed: silently before the Hello, otherwise with an ERR.
    Output on_time();
    // Hello and OpenSecureChannel are done: the client has a secure channel.
    bool channel_open() const { return !closed_ && channel_.current().has_value(); }
    bool closed() const { return closed_; }

private:
    // `chunk` may be taken over: a chunk without security is its own plaintext.
    void on_chunk(wire::Bytes& chunk, Output& out);
    // Keeps the start of every unfinished message and the shared count of unfinished bytes.
    void track_unfinished(std::uint32_t request_id, const wire::Reassembler::Event& event);
    void release_unfinished();
    std::optional<std::int64_t> message_deadline_ms() const;
    // The deadlines of the connection itself, without the answers that wait to be sent.
    std::optional<std::int64_t> own_deadline_ms() const;
    // Checks, decrypts and verifies a received OPN, MSG or CLO chunk.
    Outcome<wire::Bytes> unseal(wire::Bytes& chunk);
    Outcome<void> accept_open_header(const wire::SecureChunk& chunk);
    // An unsecured channel to a server that offers no unsecured endpoint: it serves discovery
    // (GetEndpoints, FindServers) only, so that clients can learn the secured endpoints.
    bool discovery_only() const;
    void on_open(const wire::OpenSecureChannelRequest& request, std::uint32_t request_id, Output& out);
    void on_message(const wire::Message& message, std::uint32_t request_id, Output& out);
    void fail(Output& out, const Error& error);
    void send_plain(wire::Bytes bytes, Output& out) const;
    void respond(wire::MessageType type, const wire::Message& message, std::uint32_t request_id, Output& out);
    wire::ResponseHeader header_for(const wire::RequestHeader& request, std::uint32_t result = 0) const;
    std::vector<wire::EndpointDescription> endpoints() const;
    wire::ApplicationDescription description() const;

    const ServerConfig& config_;
    std::function<std::uint16_t()> port_;
    std::uint32_t channel_id_;
    Clock clock_;
    wire::ChunkReader reader_;
    wire::Reassembler reassembler_;
    std::optional<wire::Hello> hello_;
    wire::SendLimits send_limits_;
    sec::NoneChannel channel_;
    sec::ChannelSecurity security_;
    wire::Bytes client_nonce_;
    std::int64_t token_expires_ms_ = 0;
    std::int64_t previous_expires_ms_ = 0;  // of the token before the newest
    std::uint32_t next_token_id_ = 1;
    bool closed_ = false;
    UnfinishedBytes own_unfinished_;
    UnfinishedBytes& unfinished_;
    std::size_t charged_ = 0;  // this connection's part of `unfinished_`
    std::int64_t connected_ms_ = 0;
    std::int64_t hello_ms_ = 0;
    std::optional<std::int64_t> chunk_started_ms_;  // bytes of an incomplete chunk are waiting
    std::vector<std::pair<std::uint32_t, std::int64_t>> message_started_ms_;  // by request id
    wire::Bytes answer_body_;  // kept between answers for its storage
    wire::Message request_;    // kept between requests: a Read's node ids keep their storage
};

}  // namespace ua::server
