// Explained bytes: every field of a packet as one row (name, encoding, value, byte range), in byte
// order, with section rows that group the rows under them. The same list feeds a field tree and the
// coloured spans of a hex view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_core {

// The colour class of a field in the hex view.
enum class FieldKind : std::uint8_t {
    FixedHeader = 0,
    VariableHeader = 1,
    PacketId = 2,
    Properties = 3,
    Topic = 4,
    Reason = 5,
    Payload = 6,
};

// The hex view numbers its colour classes differently: kind + 1 for FixedHeader to Reason, and class 0
// (no colour) for Payload.
constexpr std::uint8_t hex_view_class(FieldKind kind) {
    return kind == FieldKind::Payload ? 0 : static_cast<std::uint8_t>(static_cast<std::uint8_t>(kind) + 1);
}

// The hex view's legend, in the order it lists the classes.
struct HexLegendEntry {
    std::uint8_t hex_class;
    std::string_view text;
};
inline constexpr HexLegendEntry hex_view_legend[] = {
    {1, "fixed header"}, {3, "packet id · alias"}, {5, "topic"}, {4, "properties"}, {6, "reason"}};

struct WireField {
    std::string name;       // in the standard's words ("Packet Identifier"), or a section name
    std::string encoding;   // "Byte", "UTF-8 String", ...; empty for section rows
    std::string value;      // as the user reads it
    std::size_t start = 0;  // byte offsets into the packet; `end` exclusive
    std::size_t end = 0;
    bool section = false;
    FieldKind kind = FieldKind::VariableHeader;
    std::uint8_t depth = 0;

    friend bool operator==(const WireField&, const WireField&) = default;
};

// The growing output of an annotating encoder: the bytes written so far and, when annotating, the rows
// that explain them. When not annotating the row list stays empty and callers format no text.
class FieldWriter {
public:
    explicit FieldWriter(bool annotate) : annotate_(annotate) {}

    bool annotating() const { return annotate_; }
    std::size_t size() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    const std::vector<WireField>& fields() const { return fields_; }
    std::vector<std::uint8_t> take_bytes() { return std::move(bytes_); }
    std::vector<WireField> take_fields() { return std::move(fields_); }

    void write_u8(std::uint8_t b) { bytes_.push_back(b); }
    void write_u16(std::uint16_t v);
    void write_u32(std::uint32_t v);
    void write_raw(std::span<const std::uint8_t> data);
    // 7-bit groups, least significant first, bit 7 set on all but the last (MQTT 5.0 §1.5.5). The caller
    // has checked that the value is at most 268,435,455.
    void write_variable_byte_integer(std::uint32_t v);
    // A byte string behind its two-byte big-endian length; the caller has checked the length.
    void write_with_length(std::span<const std::uint8_t> data);
    void write_with_length(std::string_view text);

    // A row over the bytes from `start` to the current length. Nothing when not annotating.
    void push_field(std::size_t start, std::string name, std::string encoding, std::string value, FieldKind kind,
                    std::uint8_t depth = 1);
    // A section row starting and ending at the current length; its index, or none when not annotating.
    std::optional<std::size_t> begin_section(std::string name, FieldKind kind, std::uint8_t depth = 0);
    // Sets the section row's end to the current length (and its value when given).
    void end_section(std::optional<std::size_t> index, std::optional<std::string> value = std::nullopt);
    // Rows made by another producer, their offsets already counted from this writer's first byte.
    // Nothing when not annotating.
    void push_rows(std::vector<WireField>&& rows);
    // Copies `other`'s bytes behind this writer's and moves its rows, shifted by this writer's length.
    void append(FieldWriter&& other);

private:
    bool annotate_;
    std::vector<std::uint8_t> bytes_;
    std::vector<WireField> fields_;
};

// Each byte as two upper-case hexadecimal digits, one blank between bytes ("0A 1B FF").
std::string hex_spaced(std::span<const std::uint8_t> bytes);

// True when the bytes are valid UTF-8 and the first character that is not Unicode white space is "{" or "[".
bool looks_like_json(std::span<const std::uint8_t> bytes);

}  // namespace mqtt_core
