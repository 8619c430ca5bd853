/*
 * Finds the secret bytes in recorded chunks and overwrites them in place. mask_activate_session
 * joins a request's chunks, gets the secret's ranges in the joined bytes from
 * activate_session_secrets, maps them back to each chunk and passes them to mask.
 * open_channel_nonces handles a single chunk and only returns ranges, in that chunk's own offsets,
 * for a caller to mask. When a body does not decode as expected, both fall back to a range over
 * all of it, or all of it after the TypeId.
 */
#include <opc_core/recording/redact.hpp>

#include <opc_core/codec/chunk.hpp>
#include <opc_core/codec/decode.hpp>
#include <opc_core/codec/schema.hpp>

#include <algorithm>
#include <array>
#include <string_view>

namespace opc_core::recording::redact {
namespace {

namespace reassemble = codec::reassemble;

constexpr std::size_t headers = reassemble::symmetric_header_size;
constexpr std::size_t type_id_end = headers + 4;
// The four-byte NodeId form (0x01), namespace 0, then the number with its low byte first: 0xD3 +
// 0x01 * 256 = 211 + 256 = 467.
constexpr std::array<std::uint8_t, 4> activate_session_type_id = {0x01, 0x00, 0xD3, 0x01};  // i=467


// The value bytes of a String or ByteString row, without its Int32 length.
ByteRange contents(const codec::DecodedField& field) { return {std::min(field.start + 4, field.end), field.end}; }

// Null when the field is missing, is no ExtensionObject, or has a body that is absent or still
// raw. The pointer leads into the request, which must outlive it.
const Structure* token_of(const Structure& request) {
    for (const StructureField& field : request.fields) {
        if (field.name != "UserIdentityToken") continue;
        const auto* boxed = std::get_if<Box<ExtensionObject>>(&field.value);
        if (boxed == nullptr) return nullptr;
        return std::get_if<Structure>(&(*boxed)->body);
    }
    return nullptr;
}

// A missing, null or empty text all count as no text.
bool has_text(const Structure& token, std::string_view name) {
    for (const StructureField& field : token.fields)
        if (field.name == name)
            if (const auto* text = std::get_if<NullableString>(&field.value)) return *text && !(*text)->empty();
    return false;
}

}  // namespace

bool starts_activate_session(std::span<const std::uint8_t> chunk) {
    return chunk.size() >= type_id_end && reassemble::message_type_of(chunk) == reassemble::MessageType::Message &&
           std::equal(activate_session_type_id.begin(), activate_session_type_id.end(), chunk.begin() + headers);
}

// The decoded body tells which kind of token this is; the flat field rows then give the byte
// offsets. An empty list and no list differ for mask_activate_session: the first masks nothing,
// the second masks everything after the TypeId.
std::optional<std::vector<ByteRange>> activate_session_secrets(std::span<const std::uint8_t> message) {
    const auto decoded = reassemble::decode_chunk(message, codec::Limits{}, true);
    if (decoded.error || decoded.service != "ActivateSessionRequest" || !decoded.body) return std::nullopt;
    const Structure* token = token_of(*decoded.body);
    if (token == nullptr) return std::nullopt;
    std::string_view secret;
    if (token->type_name == "UserNameIdentityToken") secret = "Password";
    else if (token->type_name == "IssuedIdentityToken") secret = "TokenData";
    else return std::vector<ByteRange>{};
    // A named algorithm means the secret is already encrypted, so there is nothing in clear to
    // cover.
    if (has_text(*token, "EncryptionAlgorithm")) return std::vector<ByteRange>{};

    const auto& rows = decoded.fields;
    const auto holder = std::ranges::find_if(rows, [](const auto& f) { return f.name == "UserIdentityToken"; });
    if (holder == rows.end()) return std::nullopt;
    // The token's rows follow their holder and end within it, so the walk stops at the first row
    // that reaches past it and a field of the same name elsewhere cannot match. A row from 100 to
    // 112 gives 104 to 112; a null secret, just its length, gives an empty range.
    for (auto row = holder + 1; row != rows.end() && row->end <= holder->end; ++row)
        if (row->name == secret && !row->is_container && row->start >= holder->start)
            return std::vector<ByteRange>{contents(*row)};
    return std::nullopt;
}

std::vector<bool> mask_activate_session(std::span<std::vector<std::uint8_t>* const> chunks) {
    std::vector<bool> changed(chunks.size(), false);
    if (chunks.empty()) return changed;
    // The joined message, and where in it each chunk's body lies.
    std::vector<std::uint8_t> joined = *chunks.front();
    std::vector<ByteRange> bodies{{std::min(headers, joined.size()), joined.size()}};
    for (std::size_t i = 1; i < chunks.size(); ++i) {
        const auto& chunk = *chunks[i];
        const std::size_t start = joined.size();
        // A chunk with nothing after its headers adds no bytes but still gets an empty range,
        // which keeps bodies in step with chunks.
        if (chunk.size() > headers) joined.insert(joined.end(), chunk.begin() + headers, chunk.end());
        bodies.push_back({start, joined.size()});
    }
    // Byte 3 is the chunk type. The first of several chunks is marked as an intermediate one, so
    // the joined copy is marked final to decode as a whole message.
    if (joined.size() > 3) joined[3] = 'F';
    const auto secrets =
        activate_session_secrets(joined).value_or(std::vector<ByteRange>{{std::min(type_id_end, joined.size()), joined.size()}});
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        // A body stretch of the joined message maps back to the same stretch after the chunk's headers.
        const std::size_t shift = i == 0 ? 0 : bodies[i].start - headers;
        std::vector<ByteRange> local;
        for (const ByteRange& s : secrets) {
            // With chunks of 100 and 74 bytes the second body lies at 100 to 150 and its shift is
            // 76. A secret at 90 to 110 is then cut into 90 to 100 in the first chunk and 24 to 34
            // in the second.
            const std::size_t start = std::max(s.start, bodies[i].start), end = std::min(s.end, bodies[i].end);
            if (start < end) local.push_back({start - shift, end - shift});
        }
        changed[i] = mask(*chunks[i], local);
    }
    return changed;
}

std::vector<ByteRange> open_channel_nonces(std::span<const std::uint8_t> chunk) {
    if (reassemble::message_type_of(chunk) != reassemble::MessageType::Open) return {};
    const auto decoded = reassemble::decode_chunk(chunk, codec::Limits{}, true);
    // An OPN chunk's security header varies in length, so the body's start is taken from the
    // decoded row and not from a constant.
    const auto sequence = std::ranges::find_if(decoded.fields, [](const auto& f) { return f.name == "Sequence header"; });
    if (sequence == decoded.fields.end() || !decoded.sequence) return {};  // the headers themselves are cut short
    const std::size_t body = sequence->end;
    const std::vector<ByteRange> whole_body{{body, chunk.size()}};

    // Decoded here whatever the policy: the decoder leaves a secured OPN body alone.
    codec::Decoder d(chunk, codec::Limits{}, true, false);
    // The steps share this decoder: reading the type id moves it on to the structure's first
    // field, and the rows searched below are those decode_structure adds.
    d.position = body;
    const auto type_id = codec::read_node_id(d);
    const auto service = type_id ? codec::encoding_id_name(*type_id) : std::nullopt;
    if (!service || (*service != "OpenSecureChannelRequest" && *service != "OpenSecureChannelResponse")) return whole_body;
    const std::string_view nonce = *service == "OpenSecureChannelRequest" ? "ClientNonce" : "ServerNonce";
    if (!codec::decode_structure(d, *codec::structure_by_name(*service))) return whole_body;
    for (const auto& row : d.fields)
        if (row.name == nonce && !row.is_container) return {contents(row)};
    return whole_body;
}

// Both ends are clamped, so a range past the chunk or with its ends reversed covers nothing: in 30
// bytes, 28 to 40 writes two. The result tells that bytes were covered, even if they already held
// the mask.
bool mask(std::vector<std::uint8_t>& chunk, std::span<const ByteRange> ranges) {
    bool covered = false;
    for (const ByteRange& r : ranges) {
        const std::size_t end = std::min(r.end, chunk.size());
        for (std::size_t i = std::min(r.start, end); i < end; ++i) {
            chunk[i] = mask_byte;
            covered = true;
        }
    }
    return covered;
}

}  // namespace opc_core::recording::redact
