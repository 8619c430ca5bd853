// One server connection as a state machine over bytes: Hello, then the None secure channel and
// the discovery services. It does no I/O, so the socket loop and the fuzz target drive it alike.
// On bad input it answers with an ERR message and asks for the connection to be closed.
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

class ConnectionHandler {
public:
    struct Clock {
        std::function<std::int64_t()> steady_ms;    // for token expiry
        std::function<std::int64_t()> utc_ticks;    // for timestamps (DateTime ticks)
    };

    // `port` reads the listening port at answer time; `channel_id` is this connection's channel.
    ConnectionHandler(const ServerConfig& config, std::function<std::uint16_t()> port, std::uint32_t channel_id,
                      Clock clock = {});

    struct Output {
        std::vector<wire::Bytes> send;
        bool close = false;
    };

    Output on_bytes(wire::ByteSpan bytes);
    bool hello_received() const { return hello_.has_value(); }
    bool closed() const { return closed_; }

private:
    void on_chunk(const wire::Bytes& chunk, Output& out);
    // Checks, decrypts and verifies a received OPN, MSG or CLO chunk.
    Outcome<wire::Bytes> unseal(const wire::Bytes& chunk);
    Outcome<void> accept_open_header(const wire::SecureChunk& chunk);
    void on_open(const wire::OpenSecureChannelRequest& request, std::uint32_t request_id, Output& out);
    void on_message(const wire::Message& message, std::uint32_t request_id, Output& out);
    void fail(Output& out, const Error& error);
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
};

}  // namespace ua::server
