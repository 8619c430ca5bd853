// The cursor the packet decoder reads with, its error value, and readers of the standard's data
// representations (MQTT 5.0 §1.5, MQTT 3.1.1 §1.5): Byte, Two and Four Byte Integer, Variable Byte
// Integer, UTF-8 String and Binary Data, plus the Packet Identifier and reason-code fields. Every read
// is bounds-checked against the packet's limit; every failure names the field, the offset and the class.
#pragma once

#include <mqtt_core/wire_field.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_core {

enum class DecodeErrorKind : std::uint8_t {
    Incomplete = 0,     // the bytes end before the packet does: more input may complete it
    Malformed = 1,      // "Malformed Packet": the bytes break the encoding rules
    ProtocolError = 2,  // "Protocol Error": well-formed bytes that the protocol forbids
};

struct DecodeError {
    std::string message;            // one sentence for the user
    std::vector<WireField> fields;  // the rows built before the failure
    std::size_t offset = 0;         // the byte the message refers to
    DecodeErrorKind kind = DecodeErrorKind::Malformed;

    // "{message} (at byte {offset})"
    std::string fmt() const;
};

template <class T>
using Decoded = std::expected<T, DecodeError>;

// "{count} {noun}{s}": 1 byte, 2 bytes, 3 topic filters.
std::string count_text(std::size_t count, std::string_view noun);

// The largest Variable Byte Integer, 4 bytes of 7 bits (MQTT 5.0 §1.5.5).
inline constexpr std::uint32_t max_variable_byte_integer = 268'435'455;
inline constexpr std::size_t max_variable_byte_integer_bytes = 4;

// A cursor over the bytes of one packet, owned by one decode call.
struct PacketReader {
    PacketReader(std::span<const std::uint8_t> input, bool annotate)
        : input(input), limit(input.size()), annotate(annotate) {
        // Room for the rows of a common packet, so that the list is not moved while it grows.
        if (annotate) fields.reserve(16);
    }

    std::vector<WireField> fields;         // empty unless annotating
    std::span<const std::uint8_t> input;   // everything given to the decoder
    std::size_t position = 0;              // next byte to read
    std::size_t limit;                     // where the packet (or the current property block) ends
    bool truncated = false;                // the input ends before the packet's declared end
    bool annotate;

    std::size_t remaining() const { return position < limit ? limit - position : 0; }

    // A failure at `offset`; moves the rows built so far into it.
    std::unexpected<DecodeError> fail(std::string message, std::size_t offset, DecodeErrorKind kind);
    // The "needs" check made before every read of a known size.
    std::optional<std::unexpected<DecodeError>> need(std::string_view name, std::size_t n);

    Decoded<std::uint8_t> read_u8(std::string_view name);
    Decoded<std::uint16_t> read_u16(std::string_view name);  // Two Byte Integer, big-endian
    Decoded<std::uint32_t> read_u32(std::string_view name);  // Four Byte Integer, big-endian
    Decoded<std::uint32_t> read_variable_byte_integer(std::string_view name);
    Decoded<std::string> read_utf8_string(std::string_view name);
    Decoded<std::vector<std::uint8_t>> read_binary_data(std::string_view name);
    Decoded<std::uint16_t> read_packet_identifier();
    Decoded<std::uint8_t> read_reason_code(std::string_view name, std::uint8_t packet_type, bool v5);

    // A row from `start` to the current position. Nothing when not annotating.
    void push_field(std::size_t start, std::string name, std::string encoding, std::string value, FieldKind kind,
                    std::uint8_t depth = 1);
    std::optional<std::size_t> begin_section(std::string name, FieldKind kind, std::uint8_t depth = 0);
    void end_section(std::optional<std::size_t> index);
    // Ends a section with the value "{count} {noun}{s}".
    void end_section_count(std::optional<std::size_t> index, std::size_t count, std::string_view noun);

private:
    DecodeErrorKind running_out() const { return truncated ? DecodeErrorKind::Incomplete : DecodeErrorKind::Malformed; }
    Decoded<std::span<const std::uint8_t>> read_length_prefixed(std::string_view name);
};

}  // namespace mqtt_core
