// One UA TCP chunk (OPC 10000-6 §7.1.2, §6.7.2) decoded for the traffic views: its header values,
// the service it carries, the body as a tree, and the field rows with byte ranges that the
// inspector lists and the hex view colours. It reads what it is given as plaintext: captured
// chunks, the chunks of a loaded recording, and bytes a user pastes.
//
// Rows come in byte order, grouped in sections at depth 0: "Message header" (bytes 0 to 7), for
// MSG, OPN and CLO the "Security header" (symmetric, or asymmetric for OPN) and the "Sequence
// header", then the TypeId and the body, or the body of a connection message (HEL, ACK, ERR, RHE)
// right after the message header.
#pragma once

#include <opc_core/codec/decoder.hpp>
#include <opc_core/codec/reassemble.hpp>
#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace opc_core::codec::reassemble {

enum class MessageType : std::uint8_t { Hello, Acknowledge, Error, ReverseHello, Message, Open, Close, Unknown };

// "HEL", "ACK", ..., "unknown".
std::string_view message_type_text(MessageType type);
// The type its first three bytes name; Unknown for anything else (fewer than 3 bytes included).
MessageType message_type_of(std::span<const std::uint8_t> chunk);

// "Final", "Intermediate", "Abort", "Other (120)": how messages name a chunk type.
std::string chunk_type_text(ChunkType type);

struct SymmetricHeader {
    std::uint32_t secure_channel_id = 0;
    std::uint32_t token_id = 0;
    friend bool operator==(const SymmetricHeader&, const SymmetricHeader&) = default;
};

// Each part is set once it was read.
struct AsymmetricHeader {
    std::optional<std::uint32_t> secure_channel_id;
    std::optional<NullableString> security_policy_uri;
    std::optional<NullableByteString> sender_certificate;
    std::optional<NullableByteString> receiver_certificate_thumbprint;
    friend bool operator==(const AsymmetricHeader&, const AsymmetricHeader&) = default;
};

using SecurityHeader = std::variant<std::monostate, SymmetricHeader, AsymmetricHeader>;

struct SequenceHeader {
    std::uint32_t sequence_number = 0;
    std::uint32_t request_id = 0;
    friend bool operator==(const SequenceHeader&, const SequenceHeader&) = default;
};

struct DecodedChunk {
    std::vector<DecodedField> fields;  // empty unless rows were asked for
    std::optional<Structure> body;     // the decoded service or connection message
    std::optional<DecodeError> error;
    SecurityHeader security;
    std::optional<std::uint32_t> message_size;
    std::optional<NodeId> type_id;
    std::size_t length = 0;
    std::optional<std::string> service;  // "ReadRequest"; the structure of a HEL, ACK, ERR or RHE
    std::size_t trailing_bytes = 0;      // after the last decoded field, when decoding succeeded
    std::optional<SequenceHeader> sequence;
    std::optional<ChunkType> chunk_type;  // once the message header was read
    MessageType message_type = MessageType::Unknown;
};

// The URI of the security policy None: only its OPN bodies are plaintext on the wire.
inline constexpr std::string_view security_policy_none = "http://opcfoundation.org/UA/SecurityPolicy#None";

// Never fails and never reads outside `chunk`; problems are the result's error, with the rows
// read before it (every open group closed where decoding stopped). With `rows` off the same
// decoding runs without building rows or value texts.
DecodedChunk decode_chunk(std::span<const std::uint8_t> chunk, Limits limits, bool rows);

// The sentence the views show for a failed decode: "{path} at byte {offset}: {what}", or, when the
// input ended early, "message ends at byte {end}, {path} needs {n} more byte(s)".
std::string decode_error_text(const DecodeError& error);

}  // namespace opc_core::codec::reassemble
