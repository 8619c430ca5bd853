/*
 * Reads MQTT's basic wire types from a byte span, moving `position` forward and, when `annotate`
 * is set, collecting rows that describe the fields. Reads are bounded by `limit` rather than by
 * the size of the input, so a caller can confine them to a nested block. Failures are built by
 * fail(), which hands over the rows collected so far along with the message. Strings and binary
 * data share one length-prefixed read that returns a view, which their own readers then copy.
 */
#include <mqtt_core/reader.hpp>

#include <mqtt_core/reason_codes.hpp>
#include <mqtt_core/text.hpp>

#include <hvx_core/byte_order.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace mqtt_core {

std::string DecodeError::fmt() const { return fmt::format("{} (at byte {})", message, offset); }

std::string count_text(std::size_t count, std::string_view noun) {
    return fmt::format("{} {}{}", count, noun, count == 1 ? "" : "s");
}

// Moves the collected rows into the error, which leaves the reader without them. Callers should
// therefore return the error at once, and section indexes taken earlier may no longer be in range.
std::unexpected<DecodeError> PacketReader::fail(std::string message, std::size_t offset, DecodeErrorKind kind) {
    return std::unexpected(DecodeError{std::move(message), std::move(fields), offset, kind});
}

// Returns nothing when n more bytes fit, otherwise an error ready to return; the position never
// moves. Ending exactly at the limit is fine: at position 10 with limit 12, n = 2 passes and n = 3
// fails.
std::optional<std::unexpected<DecodeError>> PacketReader::need(std::string_view name, std::size_t n) {
    // position + n saturates rather than wraps, so an absurd n can never pass.
    const std::size_t end = n > std::numeric_limits<std::size_t>::max() - position
                                ? std::numeric_limits<std::size_t>::max()
                                : position + n;
    if (end <= limit) return std::nullopt;
    return fail(fmt::format("{}: needs {} byte{} at offset {}, the packet ends at {}", name, n, n == 1 ? "" : "s",
                            position, limit),
                position, running_out());
}

Decoded<std::uint8_t> PacketReader::read_u8(std::string_view name) {
    if (auto e = need(name, 1)) return *e;
    return input[position++];
}

Decoded<std::uint16_t> PacketReader::read_u16(std::string_view name) {
    if (auto e = need(name, 2)) return *e;
    const std::uint16_t v = hvx_core::be16(input, position);
    position += 2;
    return v;
}

Decoded<std::uint32_t> PacketReader::read_u32(std::string_view name) {
    if (auto e = need(name, 4)) return *e;
    std::uint32_t v = 0;
    // Big-endian, most significant byte first: 00 00 0E 10 becomes 3600.
    for (int i = 0; i < 4; ++i) v = v << 8 | input[position + i];
    position += 4;
    return v;
}

// MQTT 5.0 §1.5.5: 7 bits per byte, least significant group first, bit 7 set on every byte but the
// last; at most four bytes. A longer-than-needed encoding (80 00) is accepted as the value it spells.
Decoded<std::uint32_t> PacketReader::read_variable_byte_integer(std::string_view name) {
    const std::size_t start = position;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < max_variable_byte_integer_bytes; ++i) {
        if (start + i >= limit)
            return fail(fmt::format("{}: the Variable Byte Integer runs past the end", name), start, running_out());
        const std::uint8_t b = input[start + i];
        // The first byte holds the lowest 7 bits: C1 02 gives 65 + (2 << 7) = 321. The position
        // moves only once the last byte is found, so a failure leaves it at the start.
        value |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
        if (!(b & 0x80)) {
            position = start + i + 1;
            return value;
        }
    }
    // Reached when the fourth byte still has bit 7 set. No further input could complete the
    // number, so the kind is fixed as malformed.
    return fail(fmt::format("{}: a Variable Byte Integer has at most 4 bytes", name), start,
                DecodeErrorKind::Malformed);
}

// The result is a view into `input` and must not outlive those bytes. A length of 0 gives an empty
// view.
Decoded<std::span<const std::uint8_t>> PacketReader::read_length_prefixed(std::string_view name) {
    // The length field's name is only formatted when the length is missing: strings are read on every
    // packet's hot path.
    if (remaining() < 2) return *need(fmt::format("{} length", name), 2);
    auto length = read_u16(name);
    if (!length) return std::unexpected(std::move(length.error()));
    // The position is already past the length here, so this error points at the first data byte.
    if (auto e = need(name, *length)) return *e;
    auto data = input.subspan(position, *length);
    position += *length;
    return data;
}

// MQTT 5.0 §1.5.4: well-formed UTF-8 without U+0000.
Decoded<std::string> PacketReader::read_utf8_string(std::string_view name) {
    auto data = read_length_prefixed(name);
    if (!data) return std::unexpected(std::move(data.error()));
    // The read has moved past the text, so its start is worked back: position 20 after 5 bytes
    // gives 15. Both errors below point at the text, not at its length field.
    const std::size_t text_start = position - data->size();
    std::string s(reinterpret_cast<const char*>(data->data()), data->size());
    if (!hvx_core::utf8::valid(s))
        return fail(fmt::format("{} is not valid UTF-8", name), text_start, DecodeErrorKind::Malformed);
    // Needs its own test because a zero byte is well-formed UTF-8.
    if (std::ranges::find(s, '\0') != s.end())
        return fail(fmt::format("{} contains U+0000", name), text_start, DecodeErrorKind::Malformed);
    return s;
}

Decoded<std::vector<std::uint8_t>> PacketReader::read_binary_data(std::string_view name) {
    auto data = read_length_prefixed(name);
    if (!data) return std::unexpected(std::move(data.error()));
    return std::vector<std::uint8_t>(data->begin(), data->end());
}

// MQTT 5.0 §2.2.1: a Packet Identifier is never 0.
Decoded<std::uint16_t> PacketReader::read_packet_identifier() {
    const std::size_t start = position;
    auto pid = read_u16("Packet Identifier");
    if (!pid) return pid;
    // The row is pushed before the zero check so that the error carries the offending identifier
    // among its rows.
    if (annotate) push_field(start, "Packet Identifier", "Two Byte Integer", std::to_string(*pid), FieldKind::PacketId);
    if (*pid == 0) return fail("Packet Identifier 0 is not allowed", start, DecodeErrorKind::ProtocolError);
    return pid;
}

// Any byte is accepted and returned; packet type and version only choose the label in the row.
Decoded<std::uint8_t> PacketReader::read_reason_code(std::string_view name, std::uint8_t packet_type, bool v5) {
    const std::size_t start = position;
    auto code = read_u8(name);
    if (!code) return code;
    if (annotate)
        push_field(start, std::string(name), "Byte", reason_code_label(*code, packet_type, v5), FieldKind::Reason);
    return code;
}

// The row ends at the current position, so call this after the value has been read, with `start`
// taken before it.
void PacketReader::push_field(std::size_t start, std::string name, std::string encoding, std::string value,
                              FieldKind kind, std::uint8_t depth) {
    if (!annotate) return;
    fields.push_back({std::move(name), std::move(encoding), std::move(value), start, position, false, kind, depth});
}

// Adds a row of zero length to be completed later and returns its index, since a pointer would not
// survive the vector growing. Without annotation there is no index, and the end_section calls then
// do nothing.
std::optional<std::size_t> PacketReader::begin_section(std::string name, FieldKind kind, std::uint8_t depth) {
    if (!annotate) return std::nullopt;
    fields.push_back({std::move(name), {}, {}, position, position, true, kind, depth});
    return fields.size() - 1;
}

void PacketReader::end_section(std::optional<std::size_t> index) {
    if (!index || *index >= fields.size()) return;
    fields[*index].end = position;
    fields[*index].value.clear();
}

void PacketReader::end_section_count(std::optional<std::size_t> index, std::size_t count, std::string_view noun) {
    if (!index || *index >= fields.size()) return;
    fields[*index].end = position;
    fields[*index].value = count_text(count, noun);
}

}  // namespace mqtt_core
