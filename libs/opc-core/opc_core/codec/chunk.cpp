/*
 * Decodes one chunk of an OPC UA connection into a DecodedChunk and, on request, rows that show
 * how its bytes were read. A ChunkReader is built for one chunk and walks it front to back:
 * message header, then for MSG, OPN and CLO the security and sequence headers, then a body. The
 * steps share the decoder's position and current section, so their order is the wire order. A
 * failing step returns its error up to run(), which keeps what was filled in so far. The text
 * functions at the end turn types and errors into words.
 */
#include <opc_core/codec/chunk.hpp>

#include <opc_core/codec/decode.hpp>
#include <opc_core/codec/schema.hpp>
#include <opc_core/nodeid/text.hpp>

#include <fmt/format.h>

#include <array>
#include <utility>

namespace opc_core::codec::reassemble {
namespace {

// Three bytes of message type, one of chunk type and four of message size: 3 + 1 + 4 = 8.
constexpr std::size_t message_header_size = 8;

struct TypeName {
    std::string_view code;
    MessageType type;
};
// Searched in both directions, by code and by type. Unknown has no entry, so both searches need a
// fallback of their own.
constexpr std::array<TypeName, 7> type_names = {{
    {"HEL", MessageType::Hello},
    {"ACK", MessageType::Acknowledge},
    {"ERR", MessageType::Error},
    {"RHE", MessageType::ReverseHello},
    {"MSG", MessageType::Message},
    {"OPN", MessageType::Open},
    {"CLO", MessageType::Close},
}};

// The structure of a connection-protocol message's body.
std::string_view connection_structure(MessageType type) {
    // The default stands for ReverseHello alone: read() has by then rejected Unknown and sent MSG,
    // OPN and CLO elsewhere.
    switch (type) {
        case MessageType::Hello: return "Hello";
        case MessageType::Acknowledge: return "Acknowledge";
        case MessageType::Error: return "Error";
        default: return "ReverseHello";
    }
}

// Keeps row text printable: bytes outside 0x20 to 0x7E, such as a line feed, become "?".
char shown(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x7E ? char(byte) : '?'; }

std::string_view chunk_type_word(ChunkType type) {
    switch (type.kind) {
        case ChunkType::Kind::Final: return "final";
        case ChunkType::Kind::Intermediate: return "intermediate";
        case ChunkType::Kind::Abort: return "abort";
        default: return "?";
    }
}

// One decode of one chunk: the decoder, the result it fills, and the steps of the chunk layer.
class ChunkReader {
public:
    ChunkReader(std::span<const std::uint8_t> chunk, Limits limits, bool rows) : d_(chunk, limits, rows, true) {
        out_.length = chunk.size();
    }

    // May be called once, since it moves the fields and the result out. On failure the fields
    // still open are closed innermost first, before the rows are handed over, so the early returns
    // below need no cleanup. Trailing bytes are set on success alone: a 40-byte chunk decoded up
    // to position 36 leaves 4.
    DecodedChunk run() {
        if (auto done = read(); !done) {
            out_.error = std::move(done.error());
            while (!d_.open.empty()) close_field(d_, d_.open.back());
        } else {
            out_.trailing_bytes = d_.input.size() - d_.position;
        }
        out_.fields = std::move(d_.fields);
        return std::move(out_);
    }

private:
    using Step = std::expected<void, DecodeError>;

    Step read() {
        // Everything in message_header() relies on this check. A chunk of 5 bytes is reported as
        // ending at byte 5 with 8 - 5 = 3 bytes missing.
        if (d_.input.size() < message_header_size) {
            DecodeError error{"Message header",
                              DecodeErrorKind{DecodeErrorKind::NeedMore{message_header_size - d_.input.size(), d_.input.size()}}, 0};
            return std::unexpected(std::move(error));
        }
        const MessageType type = message_type_of(d_.input);
        if (type == MessageType::Unknown) {
            PathScope scope(d_, std::string_view("MessageType"));
            // Fails before message_type is set and before a row is opened, so the result carries
            // the error and the length but no header.
            return fail(d_, DecodeErrorKind::NotMessageType{{d_.input[0], d_.input[1], d_.input[2]}});
        }
        out_.message_type = type;
        message_header();
        if (type == MessageType::Message || type == MessageType::Open || type == MessageType::Close)
            return secure_conversation(type);
        // Connection messages have no security or sequence header; their body starts right after
        // the eight header bytes.
        return structure_body(connection_structure(type));
    }

    void message_header() {
        d_.section = Section::MessageHeader;
        const auto section = push_field(d_, std::string_view("Message header"), Label());
        const auto bytes = d_.input;
        // Steps over the type code, which message_type_of() has already examined.
        d_.position = 3;
        if (d_.recording())
            push_leaf(d_, std::string_view("MessageType"), 0, Label("Byte[3]"),
                      fmt::format("\"{}{}{}\"", shown(bytes[0]), shown(bytes[1]), shown(bytes[2])));
        // This result and the message size below are dereferenced unchecked because read() made
        // sure that bytes 3 to 7 exist.
        const ChunkType chunk_type = ChunkType::of(*read_byte(d_));
        out_.chunk_type = chunk_type;
        if (d_.recording())
            push_leaf(d_, std::string_view("ChunkType"), 3, Label("Byte"),
                      fmt::format("\"{}\" {}", shown(bytes[3]), chunk_type_word(chunk_type)));
        out_.message_size = *read_uint32(d_);
        if (d_.recording())
            push_leaf(d_, std::string_view("MessageSize"), 4, Label("UInt32"), fmt::format("{} bytes", *out_.message_size));
        if (section) close_field(d_, *section);
    }

    // One header field of a built-in type, as a row of its own.
    template <class T>
    std::expected<T, DecodeError> header_field(std::string_view name, BuiltinType type) {
        // T must be the alternative that decoding this built-in type yields, as uint32_t is for
        // UInt32; otherwise std::get throws instead of returning an error.
        auto value = decode_builtin(d_, name, FieldType(type), DisplayHint::Plain);
        if (!value) return std::unexpected(std::move(value.error()));
        return std::get<T>(std::move(*value));
    }

    Step secure_conversation(MessageType type) {
        d_.section = Section::SecurityHeader;
        const bool open = type == MessageType::Open;
        auto section = push_field(d_, std::string_view("Security header"), Label(open ? "asymmetric" : "symmetric"));
        if (open) {
            // Placed in the result before its fields are read, so a chunk cut off in the
            // certificate still reports the channel and policy. The symmetric and sequence headers
            // are stored only once both of their numbers are read.
            auto& header = out_.security.emplace<AsymmetricHeader>();
            auto channel = header_field<std::uint32_t>("SecureChannelId", BuiltinType::UInt32);
            if (!channel) return std::unexpected(std::move(channel.error()));
            header.secure_channel_id = *channel;
            auto policy = header_field<NullableString>("SecurityPolicyUri", BuiltinType::String);
            if (!policy) return std::unexpected(std::move(policy.error()));
            header.security_policy_uri = std::move(*policy);
            auto sender = header_field<NullableByteString>("SenderCertificate", BuiltinType::ByteString);
            if (!sender) return std::unexpected(std::move(sender.error()));
            header.sender_certificate = std::move(*sender);
            auto thumbprint = header_field<NullableByteString>("ReceiverCertificateThumbprint", BuiltinType::ByteString);
            if (!thumbprint) return std::unexpected(std::move(thumbprint.error()));
            header.receiver_certificate_thumbprint = std::move(*thumbprint);
        } else {
            auto channel = header_field<std::uint32_t>("SecureChannelId", BuiltinType::UInt32);
            if (!channel) return std::unexpected(std::move(channel.error()));
            auto token = header_field<std::uint32_t>("TokenId", BuiltinType::UInt32);
            if (!token) return std::unexpected(std::move(token.error()));
            out_.security = SymmetricHeader{*channel, *token};
        }
        if (section) close_field(d_, *section);

        d_.section = Section::SequenceHeader;
        section = push_field(d_, std::string_view("Sequence header"), Label());
        auto sequence = header_field<std::uint32_t>("SequenceNumber", BuiltinType::UInt32);
        if (!sequence) return std::unexpected(std::move(sequence.error()));
        auto request = header_field<std::uint32_t>("RequestId", BuiltinType::UInt32);
        if (!request) return std::unexpected(std::move(request.error()));
        out_.sequence = SequenceHeader{*sequence, *request};
        if (section) close_field(d_, *section);

        d_.section = Section::ServiceBody;
        // The chunk type decides before the policy does. An intermediate chunk holds just a piece
        // of a message, and an abort carries an Error structure in place of a service.
        switch (out_.chunk_type->kind) {
            case ChunkType::Kind::Intermediate: return opaque_body("intermediate chunk, not reassembled");
            case ChunkType::Kind::Abort: return structure_body("Error");
            default: break;
        }
        if (open) {
            const auto& policy = std::get<AsymmetricHeader>(out_.security).security_policy_uri;
            // The field may be unset or hold a null string, hence two tests before the comparison.
            // Anything but the None policy leaves the body undecoded. MSG and CLO chunks name no
            // policy and skip this test.
            if (!policy || !*policy || **policy != security_policy_none) return opaque_body("encrypted, not decoded");
        }
        return service_body();
    }

    // The rest of the chunk as one row that is not decoded.
    Step opaque_body(std::string_view why) {
        // Taken before the position moves, as the row has to start where the skipped bytes do.
        const std::size_t start = d_.position;
        d_.position = d_.end;
        push_leaf(d_, std::string_view("Body"), start, Label("Byte[]"), std::string(why));
        return {};
    }

    Step structure_body(std::string_view name) {
        // Set here as well because connection messages arrive with the message header still as the
        // current section.
        d_.section = Section::ServiceBody;
        auto body = decode_builtin(d_, name, FieldType(name), DisplayHint::Plain);
        if (!body) return std::unexpected(std::move(body.error()));
        // Name and body are filled in together after a successful decode, so a failed body leaves
        // both unset.
        out_.service = std::string(name);
        out_.body = std::get<Structure>(std::move(*body));
        return {};
    }

    Step service_body() {
        const std::size_t start = d_.position;
        // The lambda ends the path scope as soon as the id is read, so "TypeId" does not prefix
        // the paths of errors in the body.
        auto type_id = [&] {
            PathScope scope(d_, std::string_view("TypeId"));
            return read_node_id(d_);
        }();
        if (!type_id) return std::unexpected(std::move(type_id.error()));
        out_.type_id = *type_id;
        const auto service = encoding_id_name(*type_id);
        // Null when the id has no known encoding name or that name has no schema; both count as an
        // unknown service.
        const Schema* schema = service ? structure_by_name(*service) : nullptr;
        // The row and out_.type_id are written before the unknown service is rejected, so the
        // offending id can still be seen.
        if (d_.recording()) {
            const std::string id = nodeid::text::node_id_text(*type_id);
            push_leaf(d_, std::string_view("TypeId"), start, Label("NodeId"),
                      schema ? fmt::format("{} {}_Encoding_DefaultBinary", id, schema->name)
                             : fmt::format("{} (not a service this decoder knows)", id));
        }
        if (schema == nullptr) {
            PathScope scope(d_, std::string_view("TypeId"));
            return fail(d_, DecodeErrorKind::UnknownService{*type_id});
        }
        return structure_body(schema->name);
    }

    Decoder d_;
    DecodedChunk out_;
};

}  // namespace

std::string_view message_type_text(MessageType type) {
    for (const auto& name : type_names)
        if (name.type == type) return name.code;
    return "unknown";
}

MessageType message_type_of(std::span<const std::uint8_t> chunk) {
    // Too short to hold a code. Longer input is judged by its first three bytes, and case matters:
    // "hel" is Unknown.
    if (chunk.size() < 3) return MessageType::Unknown;
    const std::string_view code(reinterpret_cast<const char*>(chunk.data()), 3);
    for (const auto& name : type_names)
        if (name.code == code) return name.type;
    return MessageType::Unknown;
}

std::string chunk_type_text(ChunkType type) {
    switch (type.kind) {
        case ChunkType::Kind::Final: return "Final";
        case ChunkType::Kind::Intermediate: return "Intermediate";
        case ChunkType::Kind::Abort: return "Abort";
        // Unlike the row wording in chunk_type_word(), this keeps the unrecognised value.
        default: return fmt::format("Other ({})", type.other);
    }
}

DecodedChunk decode_chunk(std::span<const std::uint8_t> chunk, Limits limits, bool rows) {
    return ChunkReader(chunk, limits, rows).run();
}

std::string decode_error_text(const DecodeError& error) {
    // Running out of input is worded by where the message ends rather than by the error's offset:
    // "message ends at byte 7, Message header needs 1 more byte".
    if (const auto* more = error.kind.get<DecodeErrorKind::NeedMore>())
        return fmt::format("message ends at byte {}, {} needs {} more byte{}", more->window_end, error.path, more->missing,
                           more->missing == 1 ? "" : "s");
    return fmt::format("{} at byte {}: {}", error.path, error.offset, error.kind.text());
}

}  // namespace opc_core::codec::reassemble
