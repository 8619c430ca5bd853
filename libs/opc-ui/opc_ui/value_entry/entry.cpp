/*
 * Turns the text typed into a value editor into an OPC UA value, and values back into editable
 * text. parse_input is the way in: a scalar goes to parse_scalar, which picks the parser by type,
 * and an array goes to parse_array, which cuts the text at commas and sends each piece through
 * parse_scalar. A parser returns the value or a sentence that says why not, and the first refusal
 * ends the whole parse. editor_text writes String arrays with the escapes that array_pieces takes
 * out again, so the two must change together.
 */
#include <opc_ui/value_entry/entry.hpp>

#include <opc_ui/views/texts.hpp>

#include <hvx_core/unicode_text.hpp>

#include <opc_core/codec/text/value.hpp>
#include <opc_core/nodeid/text.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace opc_ui::value_entry {

namespace {

// Other ranks, among them OPC UA's -2 (any) and 0 (one or more dimensions), get the sentence
// instead of an editor.
constexpr std::int32_t scalar_rank = -1;
constexpr std::int32_t one_dimension_rank = 1;

}  // namespace

// Both ends of the range are included: 1 and 12 pass, 0 and 13 give none.
std::optional<opc_core::BuiltinType> editable_type(std::uint32_t type_id) {
    if (type_id < std::to_underlying(first_editable_type) || type_id > std::to_underlying(last_editable_type))
        return std::nullopt;
    return static_cast<opc_core::BuiltinType>(type_id);
}

EditorKind node_type_text(const opc_core::NodeId& data_type, std::int32_t value_rank) {
    const auto* type_id = std::get_if<std::uint32_t>(&data_type.identifier);
    const auto type = type_id != nullptr ? editable_type(*type_id) : std::nullopt;
    // The type is judged before the rank, so a node that fails on both is explained by its data
    // type.
    if (data_type.namespace_index != 0 || !type)
        return fmt::format("DataType {} is not edited here yet", opc_core::nodeid::text::node_id_text(data_type));
    if (value_rank != scalar_rank && value_rank != one_dimension_rank)
        return fmt::format("ValueRank {} is not edited here yet", value_rank);
    return Editable{*type, value_rank == one_dimension_rank};
}

using opc_core::Variant;


namespace {

// With 128 bits one signed type holds the full ranges of Int64 and UInt64, so read_whole can serve
// all the integer types.
__extension__ typedef unsigned __int128 UInt128;

constexpr std::string_view not_a_number = "Not a number";
// The largest Float, written out in full as its shortest decimal display gives it (3.4028235e38).
constexpr std::string_view largest_float_text = "340282350000000000000000000000000000000";
// Numbers up to half a Float step past the largest Float round to it: its own display, 3.4028235e38,
// is a little larger than the Float itself and must be writable again.
constexpr double float_overflow = 3.4028234663852886e38 + 0x1p103;

// Compares plain characters because std::isdigit depends on the locale and is undefined for
// negative char values, which UTF-8 bytes can be.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The number of digits in a row from `at` on; 0 when `at` is the end of the text.
std::size_t digits_from(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && is_digit(text[end])) ++end;
    return end - at;
}

// An optional sign, digits with an optional point and fraction (not both sides empty), and an
// optional exponent with its own optional sign and at least one digit.
bool is_decimal_number(std::string_view text) {
    std::size_t at = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    const std::size_t whole = digits_from(text, at);
    at += whole;
    std::size_t fraction = 0;
    if (at < text.size() && text[at] == '.') {
        fraction = digits_from(text, at + 1);
        at += 1 + fraction;
    }
    // "5." and ".5" pass, "." does not. "inf" and "nan", which std::from_chars would accept, also
    // stop here because they have no digits.
    if (whole + fraction == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        const std::size_t exponent = digits_from(text, at);
        if (exponent == 0) return false;
        at += exponent;
    }
    // Anything left over refuses the text, such as the "x" of "1.5x".
    return at == text.size();
}

// Whether a well-formed number that the type cannot hold is too large rather than too small: the
// decimal exponent of its first significant digit is above zero.
bool too_large(std::string_view text) {
    const std::size_t e = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = text.substr(e + 1);
        const bool negative = !digits.empty() && digits[0] == '-';
        if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
        // The cap keeps a very long exponent from overflowing: the product never passes about ten
        // times the cap, which a long long holds easily.
        for (char c : digits) exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000LL);
        if (negative) exponent = -exponent;
    }
    // Without a point, find gives npos and the minimum puts the point just after the last digit.
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return false;
    // The power of ten of the first significant digit: "123.4" gives 3 - 0 - 1 = 2 and "0.004"
    // gives -(4 - 1) = -3. A leading "-" shifts both positions alike and changes nothing.
    const long long place =
        first < point ? static_cast<long long>(point - first) - 1 : -static_cast<long long>(first - point);
    return place + exponent > 0;
}

template <class F>
std::expected<F, std::string> read_floating(std::string_view text) {
    const std::string_view trimmed = hvx_core::unicode::trim(text);
    if (!is_decimal_number(trimmed)) return std::unexpected(std::string(not_a_number));
    // std::from_chars does not take a leading "+". Reading trimmed[0] is valid because
    // is_decimal_number has already refused an empty text.
    const std::string_view number = trimmed[0] == '+' ? trimmed.substr(1) : trimmed;
    F value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // std::from_chars reports this error for numbers too large and too small alike and leaves
    // `value` unchanged, so too_large has to tell them apart: "1e400" is refused, while "-1e-400"
    // reads as -0.0.
    if (error == std::errc::result_out_of_range) {
        if (too_large(number)) return std::unexpected(std::string(not_a_number));
        return std::copysign(F{0}, number[0] == '-' ? F{-1} : F{1});  // too small: it reads as 0
    }
    if (error != std::errc{} || end != number.data() + number.size() || !std::isfinite(value))
        return std::unexpected(std::string(not_a_number));
    return value;
}

std::expected<Variant, std::string> parse_double(std::string_view text) {
    auto value = read_floating<double>(text);
    if (!value) return std::unexpected(std::move(value.error()));
    return Variant{std::in_place_type<double>, *value};
}

std::expected<Variant, std::string> parse_float(std::string_view text) {
    auto wide = read_floating<double>(text);
    if (!wide) return std::unexpected(std::move(wide.error()));
    // The Double read comes first so that a number beyond Float gets this sentence with the limit:
    // "3.5e38" ends here, while "3.4028235e38" stays below the bound and goes on.
    if (std::fabs(*wide) >= float_overflow) return std::unexpected(fmt::format("Float tops out at {}", largest_float_text));
    // Read again at Float width, so that the value is the Float nearest to the text itself.
    auto narrow = read_floating<float>(text);
    if (!narrow) return std::unexpected(std::move(narrow.error()));
    return Variant{std::in_place_type<float>, *narrow};
}

std::expected<Variant, std::string> parse_boolean(std::string_view text) {
    std::string word(hvx_core::unicode::trim(text));
    // Only A to Z are lowered, independent of the locale, so " TRUE " and "On" are accepted.
    std::transform(word.begin(), word.end(), word.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    if (word == "1" || word == "true" || word == "on") return Variant{true};
    if (word == "0" || word == "false" || word == "off") return Variant{false};
    return std::unexpected(std::string("true or false"));
}

// An optional "-" and decimal digits, nothing else, read as a signed 128-bit integer.
std::expected<Int128, std::string> read_whole(opc_core::BuiltinType kind, std::string_view text) {
    const auto refuse = [&] { return std::unexpected(fmt::format("{} takes a whole number", kind_name(kind))); };
    std::string_view digits = hvx_core::unicode::trim(text);
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), is_digit)) return refuse();
    // The negative side reaches one further, to 2^127, as in two's complement.
    const UInt128 limit = (UInt128{1} << 127) - (negative ? 0 : 1);
    UInt128 magnitude = 0;
    for (char c : digits) {
        const auto digit = static_cast<unsigned>(c - '0');
        // Tested before multiplying, so the magnitude never passes the limit. With a limit of 127
        // and the digit 8, (127 - 8) / 10 is 11, so 12 is refused because 128 would be too much.
        if (magnitude > (limit - digit) / 10) return refuse();
        magnitude = magnitude * 10 + digit;
    }
    if (!negative) return static_cast<Int128>(magnitude);
    // 2^127 has no positive Int128, so one is taken off before the negation and again after it.
    // Zero is answered apart, since 0 - 1 would wrap; "-0" therefore gives 0.
    return magnitude == 0 ? Int128{0} : -static_cast<Int128>(magnitude - 1) - 1;
}

template <class T>
std::expected<Variant, std::string> parse_integer(opc_core::BuiltinType kind, std::string_view text) {
    auto value = read_whole(kind, text);
    if (!value) return std::unexpected(std::move(value.error()));
    constexpr Int128 lowest = std::numeric_limits<T>::min();
    constexpr Int128 highest = std::numeric_limits<T>::max();
    // Compared at 128 bits before the cast, so "-1" for a Byte is refused and does not wrap to
    // 255.
    if (*value < lowest || *value > highest)
        return std::unexpected(
            fmt::format("{} is {} \u2026 {}", kind_name(kind), bound_text(lowest), bound_text(highest)));
    return Variant{std::in_place_type<T>, static_cast<T>(*value)};
}

// The pieces of an array text, cut at every ",", empty pieces included. With `escapes` (String
// elements) a backslash makes the comma or backslash after it part of the element; a backslash
// before any other character stays as typed, so C:\temp needs no doubling.
std::vector<std::string> array_pieces(std::string_view text, bool escapes) {
    // Starting with one piece makes n commas give n + 1 pieces: "1,,2" gives three, the middle one
    // empty.
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ',') {
            pieces.emplace_back();
            continue;
        }
        // Stepping over the backslash lets the line below append the character after it without
        // the comma test seeing it, so a\,b stays one piece, "a,b".
        if (escapes && text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == ',' || text[i + 1] == '\\')) ++i;
        pieces.back() += text[i];
    }
    return pieces;
}

}  // namespace

std::string_view kind_name(opc_core::BuiltinType kind) {
    return opc_core::codec::text::builtin_type_name(kind);
}

// An editable type reads as its name, with "[]" for an array, such as "Int32[]"; without an editor
// the NodeId stands in for the name.
std::string kind_text(const EditorKind& kind, const opc_core::NodeId& data_type) {
    const auto* editable = std::get_if<Editable>(&kind);
    if (!editable) return opc_core::nodeid::text::node_id_text(data_type);
    std::string text(kind_name(editable->kind));
    if (editable->array) text += "[]";
    return text;
}

std::string bound_text(Int128 value) {
    // Negated as unsigned, which is also defined for the lowest Int128, whose positive counterpart
    // does not exist.
    UInt128 magnitude = value < 0 ? UInt128{0} - static_cast<UInt128>(value) : static_cast<UInt128>(value);
    std::string reversed;
    do {
        // Digits are gathered from the last to the first, and a group with its comma takes four
        // places, so commas fall at sizes 3, 7 and 11: 1234567 becomes "1,234,567". The do loop
        // lets 0 give "0".
        if (reversed.size() % 4 == 3) reversed.push_back(',');
        reversed.push_back(static_cast<char>('0' + static_cast<unsigned>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) reversed.push_back('-');
    return {reversed.rbegin(), reversed.rend()};
}

std::expected<Variant, std::string> parse_scalar(opc_core::BuiltinType kind, std::string_view text) {
    switch (kind) {
    case opc_core::BuiltinType::Boolean: return parse_boolean(text);
    case opc_core::BuiltinType::SByte: return parse_integer<std::int8_t>(kind, text);
    case opc_core::BuiltinType::Byte: return parse_integer<std::uint8_t>(kind, text);
    case opc_core::BuiltinType::Int16: return parse_integer<std::int16_t>(kind, text);
    case opc_core::BuiltinType::UInt16: return parse_integer<std::uint16_t>(kind, text);
    case opc_core::BuiltinType::Int32: return parse_integer<std::int32_t>(kind, text);
    case opc_core::BuiltinType::UInt32: return parse_integer<std::uint32_t>(kind, text);
    case opc_core::BuiltinType::Int64: return parse_integer<std::int64_t>(kind, text);
    case opc_core::BuiltinType::UInt64: return parse_integer<std::uint64_t>(kind, text);
    case opc_core::BuiltinType::Float: return parse_float(text);
    case opc_core::BuiltinType::Double: return parse_double(text);
    default: break;  // String: the text as typed
    }
    // A String is not trimmed and cannot fail; an empty text gives an empty String and not a null
    // one. Any kind without a case above would end here too, so callers pass editable kinds only.
    return Variant{opc_core::NullableString(std::string(text))};
}

std::expected<std::vector<Variant>, std::string> parse_array(opc_core::BuiltinType kind, std::string_view text) {
    if (hvx_core::unicode::trim(text).empty())
        return std::unexpected(std::string("Enter at least one value, separated by commas"));
    std::vector<Variant> elements;
    for (const std::string& piece : array_pieces(text, kind == opc_core::BuiltinType::String)) {
        auto element = parse_scalar(kind, piece);
        // The size is the zero-based index of the failing piece, as only good elements have been
        // added: "1,x,3" fails at Element 1.
        if (!element) return std::unexpected(fmt::format("Element {}: {}", elements.size(), element.error()));
        elements.push_back(std::move(*element));
    }
    return elements;
}

std::string editor_text(const opc_core::Value& value) {
    const auto* array = value.array();
    if (array == nullptr || array->element_type != opc_core::BuiltinType::String || !array->values)
        return views::plain_value_text(value);
    std::string out;
    for (std::size_t i = 0; i < array->values->size(); ++i) {
        // No space follows the comma, because parse_array would read it back as part of the next
        // String.
        if (i > 0) out += ',';
        for (const char c : views::plain_variant_text((*array->values)[i])) {
            // The elements a,b and c\d come out as a\,b,c\\d, which array_pieces cuts back into
            // the same two.
            if (c == ',' || c == '\\') out += '\\';
            out += c;
        }
    }
    return out;
}

std::expected<opc_core::Value, std::string> parse_input(const EditorKind& kind, std::string_view text) {
    // The sentence from node_type_text becomes the error, whatever the text is.
    if (const auto* why = std::get_if<std::string>(&kind)) return std::unexpected(*why);
    const auto& editable = std::get<Editable>(kind);
    if (!editable.array) {
        auto scalar = parse_scalar(editable.kind, text);
        if (!scalar) return std::unexpected(std::move(scalar.error()));
        return opc_core::Value{std::move(*scalar)};
    }
    auto elements = parse_array(editable.kind, text);
    if (!elements) return std::unexpected(std::move(elements.error()));
    const auto type = editable.kind;
    return opc_core::Value{opc_core::VariantArray{type, std::move(*elements), std::nullopt}};
}

// Numbers start at "0" and a Boolean at "false", texts that parse_scalar accepts for those types.
// Arrays, Strings and types without an editor start empty.
std::string default_input_text(const EditorKind& kind) {
    const auto* editable = std::get_if<Editable>(&kind);
    if (!editable || editable->array || editable->kind == opc_core::BuiltinType::String) return {};
    return editable->kind == opc_core::BuiltinType::Boolean ? "false" : "0";
}

}  // namespace opc_ui::value_entry
