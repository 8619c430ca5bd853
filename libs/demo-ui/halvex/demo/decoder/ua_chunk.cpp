/*
 * Reads an OPC UA TCP chunk at fixed little-endian offsets. ua_rows handles the common eight-byte
 * header, then the message type picks the greeting fields, the error fields or the security and
 * sequence numbers. A chunk shorter than its stated size gets a "truncated" verdict but is still
 * decoded as far as its bytes go, since each read checks its own range.
 */
#include <halvex/demo/decoder/ua_chunk.hpp>

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

namespace halvex::demo::decode {
namespace {

using Field = std::pair<std::string_view, std::size_t>;  // name, offset of its LE32

// Each field whose four bytes are there, in decimal.
template <std::size_t N>
void le32_fields(Rows& rows, Bytes bytes, const std::array<Field, N>& fields) {
    // A field that is cut off is skipped without a row, so the rows show how far the bytes
    // reached.
    for (const auto& [name, offset] : fields)
        if (const auto value = read_u32_le(bytes, offset)) push_row(rows, name, std::to_string(*value));
}

std::string chunk_type(std::uint8_t byte) {
    if (byte == 'C') return "C (intermediate)";
    if (byte == 'F') return "F (final)";
    return "A (abort)";
}

void hello_fields(Rows& rows, Bytes bytes) {
    le32_fields(rows, bytes,
                std::array<Field, 5>{{{"ProtocolVersion", 8},
                                      {"ReceiveBufferSize", 12},
                                      {"SendBufferSize", 16},
                                      {"MaxMessageSize", 20},
                                      {"MaxChunkCount", 24}}});
    constexpr std::size_t url_at = 32;
    // The order of the tests matters: a length read at 28 proves there are at least 32 bytes, so
    // size - url_at cannot wrap. A URL that does not fit gets no row, unlike the reason in
    // error_fields, which is cut to what is there. A 28-byte ACK ends before this field.
    if (const auto length = read_u32_le(bytes, 28); length && *length <= bytes.size() - url_at)
        push_row(rows, "EndpointUrl", text_of(bytes, url_at, url_at + *length));
}

void error_fields(Rows& rows, Bytes bytes) {
    if (const auto error = read_u32_le(bytes, 8)) push_row(rows, "Error", ::fmt::format("0x{:08X}", *error));
    constexpr std::size_t reason_at = 16;
    if (const auto length = read_u32_le(bytes, 12)) {
        // A null string (length 0xFFFFFFFF) and a length past the end both take what is there.
        const std::size_t end =
            *length == std::numeric_limits<std::uint32_t>::max() ? bytes.size() : add_saturated(reason_at, *length);
        push_row(rows, "Reason", text_of(bytes, reason_at, end));
    }
}

}  // namespace

Rows ua_rows(Bytes bytes) {
    if (bytes.size() < 8) return verdict_only("too short for a UA TCP header");
    // The size check above guarantees bytes 4 to 7, so the optional always holds a value here.
    const std::uint32_t size = *read_u32_le(bytes, 4);
    Rows rows = verdict_only(bytes.size() < size ? ::fmt::format("truncated: {} of {} bytes", bytes.size(), size)
                                                 : std::string("UA TCP chunk"));
    // Ill-formed bytes come back as U+FFFD, so they match none of the types below and take the
    // last branch.
    const std::string type = text_of(bytes, 0, 3);
    push_row(rows, "MessageType", type);
    push_row(rows, "ChunkType", chunk_type(bytes[3]));
    push_row(rows, "MessageSize", std::to_string(size));
    if (type == "HEL" || type == "ACK") hello_fields(rows, bytes);
    else if (type == "ERR") error_fields(rows, bytes);
    else
        le32_fields(rows, bytes,
                    std::array<Field, 4>{{{"SecureChannelId", 8}, {"TokenId", 12}, {"SequenceNumber", 16}, {"RequestId", 20}}});
    return rows;
}

}  // namespace halvex::demo::decode
