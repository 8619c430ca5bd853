/*
 * Builds MQTT wire bytes and, when annotation is on, a parallel list of rows that tie byte ranges
 * to names and values. The write functions append bytes alone; rows are added by separate calls
 * that read the current size of the buffer, so the order of writing and annotating decides the
 * ranges. Separately built writers can be joined, with their ranges moved to the new position. The
 * rest turns property values into display text and guesses whether a payload is JSON.
 */
#include <mqtt_core/wire_field.hpp>

#include <mqtt_core/property.hpp>
#include <mqtt_core/text.hpp>

#include <hvx_core/hex_text.hpp>
#include <hvx_core/thousands.hpp>

#include <fmt/format.h>

namespace mqtt_core {

// Most significant byte first, as MQTT requires: 0x1234 is written as 12 34.
void FieldWriter::write_u16(std::uint16_t v) {
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
    bytes_.push_back(static_cast<std::uint8_t>(v));
}

void FieldWriter::write_u32(std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(static_cast<std::uint8_t>(v >> shift));
}

void FieldWriter::write_raw(std::span<const std::uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }

void FieldWriter::write_variable_byte_integer(std::uint32_t v) {
    // Seven bits per byte, lowest group first, with the top bit set while more follow: 321 becomes
    // C1 02. Testing at the end makes 0 produce its one byte, 00.
    do {
        std::uint8_t b = v & 0x7F;
        v >>= 7;
        if (v) b |= 0x80;
        bytes_.push_back(b);
    } while (v);
}

void FieldWriter::write_with_length(std::span<const std::uint8_t> data) {
    write_u16(static_cast<std::uint16_t>(data.size()));
    write_raw(data);
}

void FieldWriter::write_with_length(std::string_view text) { write_with_length(text::as_bytes(text)); }

// Call this after the field's bytes are written, with the start noted before them, since the end
// is the buffer's size now.
void FieldWriter::push_field(std::size_t start, std::string name, std::string encoding, std::string value,
                             FieldKind kind, std::uint8_t depth) {
    if (!annotate_) return;
    fields_.push_back({std::move(name), std::move(encoding), std::move(value), start, bytes_.size(), false, kind, depth});
}

// The section's row goes in ahead of its children with an empty range, which end_section later
// extends. An index is returned because adding rows may reallocate the vector and invalidate a
// pointer.
std::optional<std::size_t> FieldWriter::begin_section(std::string name, FieldKind kind, std::uint8_t depth) {
    if (!annotate_) return std::nullopt;
    fields_.push_back({std::move(name), {}, {}, bytes_.size(), bytes_.size(), true, kind, depth});
    return fields_.size() - 1;
}

void FieldWriter::end_section(std::optional<std::size_t> index, std::optional<std::string> value) {
    // Without annotation begin_section gave no index, so callers can pair the two calls without
    // checking the mode.
    if (!index || *index >= fields_.size()) return;
    fields_[*index].end = bytes_.size();
    if (value) fields_[*index].value = std::move(*value);
}

// The rows keep their offsets and no bytes are added, so their ranges must already refer to this
// writer's buffer.
void FieldWriter::push_rows(std::vector<WireField>&& rows) {
    if (!annotate_) return;
    fields_.insert(fields_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
}

void FieldWriter::append(FieldWriter&& other) {
    // Taken before the bytes are copied, when the size is still the place where the other writer's
    // data will begin: after 10 bytes here, its range 2 to 4 becomes 12 to 14.
    const std::size_t shift = bytes_.size();
    write_raw(other.bytes_);
    if (annotate_) {
        for (auto& f : other.fields_) {
            f.start += shift;
            f.end += shift;
            fields_.push_back(std::move(f));
        }
    }
    other.bytes_.clear();
    other.fields_.clear();
}

std::string hex_spaced(std::span<const std::uint8_t> bytes) { return hvx_core::hex::spaced(bytes); }

bool looks_like_json(std::span<const std::uint8_t> bytes) {
    bool decided = false, json = false;
    for (std::size_t i = 0; i < bytes.size();) {
        text::Scalar s = text::decode_at(bytes, i);
        if (s.length == 0) return false;  // every byte must be valid UTF-8, also after the first character
        if (!decided && !text::is_white_space(s.value)) {
            decided = true;
            // The first character that is not white space settles the answer, and the syntax after
            // it is not examined: "{oops" counts as JSON. Empty or blank input leaves it false.
            json = s.value == U'{' || s.value == U'[';
        }
        i += s.length;
    }
    return json;
}

namespace {

std::string quoted(std::string_view s) { return fmt::format("\"{}\"", s); }

// The number is kept beside the word so that an unexpected value stays visible: 2 reads "2 yes".
std::string yes_no(std::uint8_t v) { return v == 0 ? std::string("0 no") : fmt::format("{} yes", v); }

}  // namespace

std::string Property::value_text() const {
    return std::visit(
        [](const auto& p) -> std::string {
            using P = std::remove_cvref_t<decltype(p)>;
            // Types with a unit or special meaning are matched by name first, as many share the
            // same integer type. A type that reaches the value_type tests must define that member.
            if constexpr (std::is_same_v<P, PayloadFormatIndicator>) {
                return p.value == 0 ? std::string("0 unspecified bytes") : fmt::format("{} UTF-8 text", p.value);
            } else if constexpr (std::is_same_v<P, MessageExpiryInterval> || std::is_same_v<P, WillDelayInterval> ||
                                 std::is_same_v<P, ServerKeepAlive>) {
                return fmt::format("{} s", p.value);
            } else if constexpr (std::is_same_v<P, SessionExpiryInterval>) {
                // MQTT 5.0 reserves the largest value for a session that does not expire; 0 still
                // reads "0 s".
                return p.value == 0xFFFFFFFFu ? std::string("4294967295 (never expires)") : fmt::format("{} s", p.value);
            } else if constexpr (std::is_same_v<typename P::value_type, std::string>) {
                return quoted(p.value);
            } else if constexpr (std::is_same_v<typename P::value_type, Bytes>) {
                return hex_spaced(p.value);
            } else if constexpr (std::is_same_v<P, RequestProblemInformation> ||
                                 std::is_same_v<P, RequestResponseInformation> || std::is_same_v<P, RetainAvailable> ||
                                 std::is_same_v<P, WildcardSubscriptionAvailable> ||
                                 std::is_same_v<P, SubscriptionIdentifierAvailable> ||
                                 std::is_same_v<P, SharedSubscriptionAvailable>) {
                return yes_no(p.value);
            } else if constexpr (std::is_same_v<P, UserProperty>) {
                return quoted(p.value.name) + " = " + quoted(p.value.value);
            } else if constexpr (std::is_same_v<P, MaximumPacketSize>) {
                return hvx_core::thousands::grouped(p.value) + " bytes";
            } else {
                // Subscription Identifier, Receive Maximum, Topic Alias Maximum, Topic Alias, Maximum QoS
                return std::to_string(p.value);
            }
        },
        value);
}

}  // namespace mqtt_core
