/*
 * Reads the typed text first as a double, for the map's limits and the stored value, then as words
 * for the wire. parse_write_value drives this: parse_typed_number, the limits, access and unit
 * number, typed_words, and last the request and its RTU frame. typed_words takes the answer of
 * exact_integer_words when there is one and otherwise encodes the double. A step that fails
 * returns its sentence and ends the parse, so a ParsedWrite that comes back is complete. Nothing
 * is kept between calls.
 */
#include <mb_ui/views/write_parse.hpp>

#include <mb_ui/views/value_text.hpp>

#include <mb_core/frame.hpp>
#include <mb_core/pdu.hpp>
#include <mb_core/value.hpp>

#include <hvx_core/shortest_decimal.hpp>
#include <hvx_core/unicode_text.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace mb_ui::views {
namespace {

using mb_core::RegisterKind;
using mb_core::ValueType;
using mb_core::pdu::Request;

bool digit(char c) { return c >= '0' && c <= '9'; }

// The text without its thousands separators, or none when a comma stands anywhere else.
std::optional<std::string> without_group_commas(std::string_view text) {
    // Text with no comma goes back as it is, number or not; from_chars judges it later.
    if (text.find(',') == std::string_view::npos) return std::string(text);
    std::size_t start = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
    std::size_t end = start;
    while (end < text.size() && (digit(text[end]) || text[end] == ',')) ++end;
    // Refuses a comma after the integer digits, as in "1.234,5". The text is known to hold a
    // comma, so once past this test `integer` has one and first_comma is a real position.
    if (text.substr(end).find(',') != std::string_view::npos) return std::nullopt;
    const std::string_view integer = text.substr(start, end - start);
    // 1 to 3 digits, then groups of a comma and exactly three digits.
    const std::size_t first_comma = integer.find(',');
    if (first_comma == 0 || first_comma > 3) return std::nullopt;
    // What follows the leading group must be whole blocks of four characters: "1,234" leaves 4 and
    // passes, "1,5" leaves 2 and fails. This also keeps integer[at + 3] in the loop below inside
    // the view.
    if ((integer.size() - first_comma) % 4 != 0) return std::nullopt;
    for (std::size_t at = first_comma; at < integer.size(); at += 4)
        if (integer[at] != ',' || !digit(integer[at + 1]) || !digit(integer[at + 2]) || !digit(integer[at + 3]))
            return std::nullopt;
    std::string out(text.substr(0, start));
    for (char c : integer)
        if (c != ',') out += c;
    // The sign and the tail pass through unchanged: "-1,234.5" is put together from "-", "1234"
    // and ".5".
    out += text.substr(end);
    return out;
}

// Decodes the encoded words, so the result shows what they hold and not what was typed. A uint64
// above the int64 range comes out negative with the same bits, and a kind of value not listed
// gives 0.
std::int64_t raw_integer(const mb_core::Register& reg, std::span<const std::uint16_t> words) {
    using V = mb_core::value::Value;
    const auto raw = mb_core::value::decode_words(words, reg.type, reg.order);
    if (const auto* i = std::get_if<V::Int>(&raw.value)) return i->value;
    if (const auto* u = std::get_if<V::UInt>(&raw.value)) return static_cast<std::int64_t>(u->value);
    if (const auto* f = std::get_if<V::Float>(&raw.value)) {
        // The 32-bit pattern widens as unsigned and so is never negative: -2.0 gives 0xC0000000,
        // which is 3221225472. The 64-bit pattern below does turn negative when its sign bit is
        // set.
        if (reg.type.tag == ValueType::F32) return std::bit_cast<std::uint32_t>(static_cast<float>(f->value));
        return std::bit_cast<std::int64_t>(f->value);
    }
    if (const auto* flags = std::get_if<V::Flags>(&raw.value)) return flags->value;
    return 0;
}

std::string range_sentence(std::string_view value, std::string_view min, std::string_view max, ValueType type) {
    return fmt::format("raw value {} outside {}..={} for {}", value, min, max, type.fmt());
}

std::string encode_sentence(const mb_core::value::EncodeError& error) {
    using E = mb_core::value::EncodeError;
    using hvx_core::shortest_decimal::plain;
    if (const auto* r = std::get_if<E::OutOfRange>(&error.value))
        return range_sentence(plain(r->value), plain(r->min), plain(r->max), r->type);
    if (const auto* n = std::get_if<E::NotEncodable>(&error.value)) return fmt::format("{} is not written as a number", n->type.fmt());
    return "value is not a finite number";
}

// A whole number typed for an int64 or uint64 register without scale or offset, read digit for
// digit: through a double, "9007199254740993" would go out as its neighbour 9007199254740992 and
// a uint64 could not reach its upper half. None for other registers and other texts (a fraction,
// an exponent), which the double's encoding takes.
std::optional<std::expected<std::vector<std::uint16_t>, std::string>> exact_integer_words(const mb_core::Register& reg,
                                                                                           std::string_view typed) {
    const bool signed_type = reg.type.tag == ValueType::I64;
    // Returning nullopt sends the caller to the double's encoding, while an error inside the
    // optional is final. The comparisons are exact because any real scale or offset needs that
    // encoding's arithmetic.
    if ((!signed_type && reg.type.tag != ValueType::U64) || reg.offset != 0.0 || reg.scale.factor() != 1.0) return std::nullopt;
    const auto text = without_group_commas(hvx_core::unicode::trim(typed));
    if (!text) return std::nullopt;
    std::string_view rest = *text;
    if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
    const bool negative = !rest.empty() && rest.front() == '-';
    const std::string_view digits = rest.substr(negative ? 1 : 0);
    if (digits.empty() || !std::ranges::all_of(digits, digit)) return std::nullopt;

    std::uint64_t magnitude = 0;
    const auto ec = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude).ec;
    constexpr std::uint64_t int64_lowest_magnitude = std::uint64_t{1} << 63;
    // An int64 reaches one further below zero than above it: 9223372036854775808 fits with a
    // minus, 9223372036854775807 is the most without. For a uint64 a minus is taken only on zero.
    // Digits beyond 64 bits show up in ec.
    const bool fits = ec == std::errc() && (signed_type ? magnitude <= int64_lowest_magnitude - (negative ? 0 : 1)
                                                        : !negative || magnitude == 0);
    if (!fits) {
        const std::string shown = negative ? fmt::format("-{}", digits) : std::string(digits);
        if (signed_type)
            return std::unexpected(range_sentence(shown, std::to_string(std::numeric_limits<std::int64_t>::min()),
                                                  std::to_string(std::numeric_limits<std::int64_t>::max()), reg.type));
        return std::unexpected(range_sentence(shown, "0", std::to_string(std::numeric_limits<std::uint64_t>::max()), reg.type));
    }
    // Unsigned subtraction wraps to two's complement, so "-2" becomes 0xFFFFFFFFFFFFFFFE. It also
    // works for 2^63, which has no positive int64 to negate.
    return mb_core::value::encode_raw64(reg, negative ? 0 - magnitude : magnitude);
}

// The register's words for the typed text, whose number is `value`.
std::expected<std::vector<std::uint16_t>, std::string> typed_words(const mb_core::Register& reg, std::string_view text,
                                                                   double value) {
    // The text has passed parse_typed_number by now, and must have: exact_integer_words alone
    // would read "+-5" as -5.
    if (auto exact = exact_integer_words(reg, text)) return std::move(*exact);
    auto words = mb_core::value::encode_value(reg, value);
    if (!words) return std::unexpected(encode_sentence(words.error()));
    return std::move(*words);
}

}  // namespace

std::optional<double> parse_typed_number(std::string_view typed) {
    const auto text = without_group_commas(hvx_core::unicode::trim(typed));
    // The empty test also guards front() below, which must not be called on an empty view.
    if (!text || text->empty()) return std::nullopt;
    std::string_view rest = *text;
    // from_chars takes a leading "-" but no "+"; a second sign is not a number.
    if (rest.front() == '+') {
        rest.remove_prefix(1);
        if (rest.empty() || rest.front() == '-') return std::nullopt;
    }
    double v = 0;
    const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v, std::chars_format::general);
    // The whole text must be used up, so "12abc" fails; "1e999" fails as out of range. from_chars
    // does read "inf" and "nan", hence the isfinite test.
    if (ec != std::errc() || ptr != rest.data() + rest.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::expected<ParsedWrite, std::string> parse_write_value(const mb_core::Register& reg, std::uint8_t unit,
                                                          std::string_view text) {
    using hvx_core::shortest_decimal::plain;
    const auto number = parse_typed_number(text);
    if (!number) return std::unexpected(std::string("Not a number"));
    const double v = *number;
    const std::string unit_suffix = reg.unit.empty() ? std::string() : " " + reg.unit;
    // The slack grows with the value, 1.01e-7 at 100, so that floating-point rounding does not
    // refuse a number typed right at a limit. It only loosens the two comparisons; v itself is
    // encoded as typed.
    const double tolerance = (1 + std::fabs(v)) * 1e-9;
    if (reg.min && v < *reg.min - tolerance) return std::unexpected(fmt::format("Below the map minimum {}{}", plain(*reg.min), unit_suffix));
    if (reg.max && v > *reg.max + tolerance) return std::unexpected(fmt::format("Above the map maximum {}{}", plain(*reg.max), unit_suffix));
    if (!reg.writable || reg.kind == RegisterKind::Discrete || reg.kind == RegisterKind::Input)
        return std::unexpected(capitalize_first(fmt::format("{} is not writable", reg.name)));
    // 248 to 255 fit the byte but are refused here; 0 passes.
    if (unit > 247) return std::unexpected(capitalize_first(fmt::format("unit {} is outside 0..=247", unit)));

    // A coil is on or off whatever type the map gives it.
    mb_core::Register as_written = reg;
    if (reg.kind == RegisterKind::Coil) as_written.type = ValueType::Bool;
    auto words = typed_words(as_written, text, v);
    if (!words) return std::unexpected(capitalize_first(words.error()));

    ParsedWrite out;
    out.words = std::move(*words);
    out.value = v;
    // Needs the type the words were encoded with, so it takes as_written: for a coil that can
    // differ from reg.
    out.raw = raw_integer(as_written, out.words);
    if (reg.kind == RegisterKind::Coil) {
        const bool on = !out.words.empty() && out.words.front() != 0;
        out.function = 5;
        out.frame = mb_core::frame::build_rtu_frame(unit, Request{Request::WriteSingleCoil{reg.address, on}});
    } else if (out.words.size() == 1) {
        out.function = 6;
        out.frame = mb_core::frame::build_rtu_frame(unit, Request{Request::WriteSingleRegister{reg.address, out.words.front()}});
    } else {
        auto request = mb_core::pdu::write_registers_request(reg.address, out.words);
        if (!request) return std::unexpected(capitalize_first(request.error().message()));
        out.function = 16;
        out.frame = mb_core::frame::build_rtu_frame(unit, *request);
    }
    return out;
}

}  // namespace mb_ui::views
