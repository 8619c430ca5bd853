/*
 * Decides whether a raw chunk is a Publish response with notifications, and rebuilds a chunk
 * without them. The check compares fixed bytes first and decodes only what passes, so other
 * traffic costs little. The rebuild decodes the chunk, edits a copy of its body and encodes that
 * behind the decoded headers, with the size filled in last. Failures inside the encoder travel as
 * text in `std::expected` but end as an empty optional, so a caller learns that there is no new
 * chunk and not why.
 */
#include <opc_engine/sim/chunk_inspection.hpp>

#include <opc_core/codec/chunk.hpp>
#include <opc_core/codec/schema.hpp>
#include <opc_core/codec/writer.hpp>


#include <algorithm>
#include <array>
#include <expected>
#include <limits>
#include <string>
#include <string_view>

namespace opc_engine::sim {

namespace {

namespace reassemble = opc_core::codec::reassemble;
namespace writer = opc_core::codec::writer;
using opc_core::Structure;
using opc_core::Variant;
using opc_core::VariantList;
using Failure = std::unexpected<std::string>;

constexpr std::size_t body_offset = reassemble::symmetric_header_size;
// In the four-byte NodeId form the identifier is little-endian: after the form byte 01 and
// namespace 0, 3D 03 reads as 0x033D, which is 3 * 256 + 61 = 829.
constexpr std::array<std::uint8_t, 4> publish_response_id{0x01, 0x00, 0x3D, 0x03};  // i=829

bool starts_publish_response(std::span<const std::uint8_t> chunk) {
    static constexpr std::string_view final_message = "MSGF";
    // The size test must come first: `std::equal` reads as many chunk bytes as the constant has
    // and checks no end of its own.
    return chunk.size() >= body_offset + publish_response_id.size() &&
           std::equal(final_message.begin(), final_message.end(), chunk.begin()) &&
           std::equal(publish_response_id.begin(), publish_response_id.end(), chunk.begin() + body_offset);
}

// The result points into `s` and lives no longer than it. The first field of that name decides,
// and gives null when it holds something other than a structure.
const Structure* structure_field(const Structure& s, std::string_view name) {
    for (const auto& field : s.fields)
        if (field.name == name) return std::get_if<Structure>(&field.value);
    return nullptr;
}

char chunk_letter(const std::optional<reassemble::ChunkType>& type) {
    if (!type) return 'F';
    switch (type->kind) {
        case reassemble::ChunkType::Kind::Final: return 'F';
        case reassemble::ChunkType::Kind::Intermediate: return 'C';
        case reassemble::ChunkType::Kind::Abort: return 'A';
        case reassemble::ChunkType::Kind::Other: break;
    }
    // A kind outside the three above keeps the letter held in `other`, so it is written back
    // unchanged.
    return static_cast<char>(type->other);
}

std::expected<void, std::string> written(const writer::Written& w) {
    if (w) return {};
    return Failure(w.error().text());
}

// The headers of a secure-channel chunk: the channel id, the header its message type takes, and
// the sequence header.
std::expected<void, std::string> write_channel_headers(writer::Writer& w, const reassemble::DecodedChunk& d) {
    const bool open = d.message_type == reassemble::MessageType::Open;
    const auto* symmetric = std::get_if<reassemble::SymmetricHeader>(&d.security);
    const auto* asymmetric = std::get_if<reassemble::AsymmetricHeader>(&d.security);
    // Past this test exactly one of the two pointers is set, and it is the one the message type
    // needs, so the else branch below may dereference `asymmetric` unchecked.
    if (open ? asymmetric == nullptr : symmetric == nullptr)
        return Failure("a security header that does not fit the message type");
    if (symmetric) {
        writer::write_uint32(w, symmetric->secure_channel_id);
        writer::write_uint32(w, symmetric->token_id);
    } else {
        writer::write_uint32(w, asymmetric->secure_channel_id.value_or(0));
        const auto& uri = asymmetric->security_policy_uri.value_or(opc_core::NullableString());
        // Null and empty strings differ on the wire, so a null policy URI goes to the writer as
        // nullopt and not as empty text.
        if (auto ok = written(writer::write_string(w, uri ? std::optional<std::string_view>(*uri) : std::nullopt)); !ok)
            return ok;
        for (const auto& bytes : {asymmetric->sender_certificate, asymmetric->receiver_certificate_thumbprint}) {
            const auto& value = bytes.value_or(opc_core::NullableByteString());
            auto span = value ? std::optional<std::span<const std::uint8_t>>(*value) : std::nullopt;
            if (auto ok = written(writer::write_byte_string(w, span)); !ok) return ok;
        }
    }
    if (!d.sequence) return Failure("a chunk without a sequence header");
    writer::write_uint32(w, d.sequence->sequence_number);
    writer::write_uint32(w, d.sequence->request_id);
    return {};
}

std::expected<void, std::string> write_service(writer::Writer& w, const reassemble::DecodedChunk& d,
                                               const Structure& body) {
    const auto kind = d.chunk_type ? d.chunk_type->kind : reassemble::ChunkType::Kind::Final;
    // An intermediate chunk carries just a piece of a message, which cannot be written as one
    // whole structure.
    if (kind == reassemble::ChunkType::Kind::Intermediate) return Failure("an intermediate chunk");
    // An abort chunk has its body right after the sequence header, with no type id in front.
    if (kind != reassemble::ChunkType::Kind::Abort) {
        std::optional<opc_core::NodeId> type_id = d.type_id;
        // The decoded id wins; the schema's encoding id, in namespace 0, is the fallback for a
        // body that came without one.
        if (!type_id)
            if (const auto* schema = opc_core::codec::structure_by_name(body.type_name); schema && schema->encoding_id)
                type_id = opc_core::NodeId{0, *schema->encoding_id};
        if (!type_id) return Failure(body.type_name + " has no encoding id");
        if (auto ok = written(writer::write_node_id(w, *type_id)); !ok) return ok;
    }
    return written(writer::write_structure(w, body));
}

std::expected<std::vector<std::uint8_t>, std::string> encode(const reassemble::DecodedChunk& d, const Structure& body) {
    writer::Writer w{{}, inspection_limits, 0};
    const std::string_view type = reassemble::message_type_text(d.message_type);
    w.bytes.assign(type.begin(), type.end());
    w.bytes.push_back(static_cast<std::uint8_t>(chunk_letter(d.chunk_type)));
    writer::write_uint32(w, 0);  // the size, once known
    switch (d.message_type) {
        case reassemble::MessageType::Hello:
        case reassemble::MessageType::Acknowledge:
        case reassemble::MessageType::Error:
        case reassemble::MessageType::ReverseHello:
            // These connection messages have no channel or sequence header and no type id: the
            // body follows the size directly.
            if (auto ok = written(writer::write_structure(w, body)); !ok) return Failure(ok.error());
            break;
        default:
            if (auto ok = write_channel_headers(w, d); !ok) return Failure(ok.error());
            if (auto ok = write_service(w, d, body); !ok) return Failure(ok.error());
    }
    if (w.bytes.size() > std::numeric_limits<std::uint32_t>::max()) return Failure("chunk");
    const auto size = static_cast<std::uint32_t>(w.bytes.size());
    // The size goes into bytes 4 to 7, behind the three type letters and the chunk letter, lowest
    // byte first: 300 is 0x12C and becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i) w.bytes[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return std::move(w.bytes);
}

}  // namespace

bool is_publish_with_notifications(std::span<const std::uint8_t> chunk) {
    if (!starts_publish_response(chunk)) return false;
    const auto decoded = reassemble::decode_chunk(chunk, inspection_limits, false);
    if (decoded.error || !decoded.body) return false;
    const Structure* message = structure_field(*decoded.body, "NotificationMessage");
    if (!message) return false;
    for (const auto& field : message->fields) {
        if (field.name != "NotificationData") continue;
        const auto* data = std::get_if<VariantList>(&field.value);
        // A null list and an empty one both count as no notifications. The first NotificationData
        // field settles the answer.
        return data && *data && !(*data)->empty();
    }
    return false;
}

std::optional<std::vector<std::uint8_t>> strip_notifications(std::span<const std::uint8_t> chunk) {
    auto decoded = reassemble::decode_chunk(chunk, inspection_limits, false);
    // Unknown is refused here because `encode` would otherwise write it through its default
    // branch, as a secure-channel chunk.
    if (decoded.error || decoded.message_type == reassemble::MessageType::Unknown || !decoded.body) return std::nullopt;
    Structure body = *decoded.body;
    for (auto& field : body.fields) {
        auto* message = field.name == "NotificationMessage" ? std::get_if<Structure>(&field.value) : nullptr;
        if (!message) continue;
        for (auto& inner : message->fields)
            if (inner.name == "NotificationData") inner.value = Variant(VariantList(std::vector<Variant>{}));
    }
    auto encoded = encode(decoded, body);
    if (!encoded) return std::nullopt;
    return std::move(*encoded);
}

}  // namespace opc_engine::sim
