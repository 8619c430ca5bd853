// OPC UA TCP framing (OPC 10000-6 §7.1): the 8-byte message header, Hello, Acknowledge and
// Error, the secure conversation chunk headers (§6.7.2) and the reader that cuts a byte stream
// into whole chunks, checking each declared size before anything is allocated for it.
#pragma once

#include <ua/wire/error.hpp>

#include <opc_core/value.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ua::wire {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

enum class MessageType : std::uint8_t { Hello, Acknowledge, Error, ReverseHello, Open, Message, Close };

// "HEL", "ACK", "ERR", "RHE", "OPN", "MSG", "CLO".
std::string_view message_type_text(MessageType type);

inline constexpr std::size_t header_size = 8;
// Message header, SecureChannelId, TokenId: where the sequence header of a MSG or CLO starts.
inline constexpr std::size_t symmetric_header_size = 16;
inline constexpr std::size_t sequence_header_size = 8;
// The longest Reason of an ERR message or an abort chunk.
inline constexpr std::size_t max_reason_size = 4096;
// Buffers below this size are refused (OPC 10000-6 §7.1.2.3).
inline constexpr std::uint32_t min_buffer_size = 8192;

struct MessageHeader {
    MessageType type = MessageType::Message;
    char chunk_type = 'F';  // 'F' final, 'C' intermediate, 'A' abort
    std::uint32_t size = 0;
};

// The header of the first 8 bytes: a known type with an allowed chunk type (F, C and A only for
// OPN and MSG) and a size of at least 8.
Outcome<MessageHeader> parse_header(ByteSpan bytes);

// Sizes one side announces; 0 for the message size or chunk count means no limit.
struct TransportLimits {
    std::uint32_t receive_buffer_size = 65536;
    std::uint32_t send_buffer_size = 65536;
    std::uint32_t max_message_size = 16'777'216;
    std::uint32_t max_chunk_count = 256;
    friend bool operator==(const TransportLimits&, const TransportLimits&) = default;
};

struct Hello {
    std::uint32_t protocol_version = 0;
    TransportLimits limits;
    std::string endpoint_url;
};

struct Acknowledge {
    std::uint32_t protocol_version = 0;
    TransportLimits limits;
};

struct ErrorMessage {
    std::uint32_t status = 0;
    std::string reason;
};

Bytes encode_hello(const Hello& hello);
Bytes encode_acknowledge(const Acknowledge& ack);
Bytes encode_error(const ErrorMessage& error);

// Each takes the whole message, header included.
Outcome<Hello> decode_hello(ByteSpan message);
Outcome<Acknowledge> decode_acknowledge(ByteSpan message);
Outcome<ErrorMessage> decode_error(ByteSpan message);
// The Error body of an abort chunk or an ERR message, from `at` to the end.
Outcome<ErrorMessage> decode_error_body(ByteSpan body);

// The server's revision of a Hello (OPC 10000-6 §7.1.2.4): its receive buffer is at most the
// client's send buffer and its send buffer at most the client's receive buffer; the message size
// and chunk count are what the server accepts. Fails when the client's buffers are too small.
Outcome<TransportLimits> revise_limits(const TransportLimits& server, const Hello& hello);

// What one side may send to the other after the handshake.
struct SendLimits {
    std::uint32_t max_chunk_size = 65536;
    std::uint32_t max_message_size = 0;  // 0: no limit
    std::uint32_t max_chunk_count = 0;   // 0: no limit
};

// Cuts a byte stream into whole messages (chunks). A declared size above `max_chunk_size` fails
// with Bad_TcpMessageTooLarge as soon as the header is in, before the rest is waited for.
class ChunkReader {
public:
    explicit ChunkReader(std::uint32_t max_chunk_size) : max_chunk_size_(max_chunk_size) {}
    void set_max_chunk_size(std::uint32_t size) { max_chunk_size_ = size; }
    void append(ByteSpan bytes);
    // The next whole chunk, none while more bytes are needed, or why the stream is bad.
    Outcome<std::optional<Bytes>> next();
    std::size_t buffered() const { return buffer_.size() - start_; }

private:
    Bytes buffer_;
    std::size_t start_ = 0;
    std::uint32_t max_chunk_size_;
};

// The parts of an OPN, MSG or CLO chunk for the None policy (no signature, no padding).
struct SecureChunk {
    MessageHeader header;
    std::uint32_t channel_id = 0;
    std::optional<std::uint32_t> token_id;  // MSG and CLO
    // OPN: the asymmetric security header (OPC 10000-6 §6.7.2.3).
    std::optional<std::string> policy_uri;
    opc_core::NullableByteString sender_certificate;
    opc_core::NullableByteString receiver_thumbprint;
    std::uint32_t sequence_number = 0;
    std::uint32_t request_id = 0;
    std::size_t body_start = 0;  // offset of the body in the chunk; the body runs to the end
};

Outcome<SecureChunk> parse_secure_chunk(ByteSpan chunk);

// The asymmetric security header of an OPN with policy None.
Bytes none_asymmetric_header();
// The TokenId header of MSG and CLO.
Bytes symmetric_security_header(std::uint32_t token_id);

inline constexpr std::string_view none_policy_uri = "http://opcfoundation.org/UA/SecurityPolicy#None";

// Sequence numbers: after 4294966271 the count starts again below 1024 (OPC 10000-6 §6.7.2.4).
std::uint32_t next_sequence_number(std::uint32_t current);

struct ChunkPlan {
    MessageType type = MessageType::Message;
    std::uint32_t channel_id = 0;
    Bytes security_header;
    std::uint32_t request_id = 0;
};

// Splits a message body into chunks no larger than the peer's receive buffer, numbering them from
// `sequence` (advanced past the last). Fails with `too_large` (Bad_RequestTooLarge from a client,
// Bad_ResponseTooLarge from a server) when the body or the chunk count exceeds the peer's limits;
// nothing is numbered then.
Outcome<std::vector<Bytes>> split_message(const ChunkPlan& plan, ByteSpan body, const SendLimits& limits,
                                          std::uint32_t& sequence, std::uint32_t too_large);

// Collects the chunks of each request id until its final chunk. Bodies count towards the limits
// as they arrive; the bytes held for unfinished messages together never exceed the message size,
// and at most `max_unfinished` messages are unfinished at a time.
class Reassembler {
public:
    static constexpr std::size_t max_unfinished = 64;

    Reassembler(std::uint32_t max_message_size, std::uint32_t max_chunk_count)
        : max_message_size_(max_message_size), max_chunk_count_(max_chunk_count) {}

    struct Partial {};
    struct Complete {
        MessageType type;
        std::uint32_t request_id;
        Bytes body;
    };
    // An abort chunk: the sender gave up on this request only.
    struct Aborted {
        std::uint32_t request_id;
        Error error;
    };
    using Event = std::variant<Partial, Complete, Aborted>;

    // An error is fatal to the connection (Bad_TcpMessageTooLarge past a limit).
    Outcome<Event> add(const SecureChunk& chunk, ByteSpan bytes);
    std::size_t pending() const { return partials_.size(); }
    // The bytes of the unfinished messages.
    std::size_t held() const { return held_; }

private:
    struct Entry {
        std::uint32_t request_id;
        MessageType type;
        std::uint32_t chunks;
        Bytes body;
    };
    std::vector<Entry> partials_;
    std::size_t held_ = 0;
    std::uint32_t max_message_size_;
    std::uint32_t max_chunk_count_;
};

}  // namespace ua::wire
