/*
 * Works out a write from the typed texts: the value text is parsed, an array's IndexRange is
 * checked against the number of elements, the result is encoded and decoded again, and last the
 * EURange is compared. A set error ends the chain, so the later steps can rely on a value being
 * present. The checks of the range, its element count and the text that is sent all rest on the
 * same piece parser, which keeps them in agreement. The comparison of two values at the end stands
 * apart and shares no state with the rest.
 */
#include <opc_ui/value_entry/prepared_write.hpp>

#include <opc_core/codec/decode.hpp>
#include <opc_core/codec/text/number.hpp>
#include <opc_core/codec/variant_bytes.hpp>

#include <hvx_core/unicode_text.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <type_traits>
#include <utility>

namespace opc_ui::value_entry {
namespace {

using opc_core::Variant;
__extension__ typedef unsigned __int128 UInt128;

constexpr std::string_view range_per_dimension = "IndexRange is n or n:m for each dimension";
constexpr std::string_view range_one_dimension = "IndexRange is n or n:m, with n lower than m";

// Trimming first lets "1 : 3" through, while the blank inside "1 2" fails the digit test. A run of
// digits too large for 64 bits, such as 18446744073709551616, passes that test and is refused by
// the error from from_chars.
std::optional<std::uint64_t> index_number(std::string_view text) {
    text = hvx_core::unicode::trim(text);
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string array_label(opc_core::BuiltinType kind, std::optional<std::size_t> count) {
    return fmt::format("{}[{}]", kind_name(kind), count ? fmt::to_string(*count) : std::string());
}

// Bytes, value and index_range keep their empty defaults, so a refusal carries nothing that could
// be sent.
PreparedWrite refused(std::string label, std::string error) {
    PreparedWrite out;
    out.type_label = std::move(label);
    out.error = std::move(error);
    return out;
}

// The range as it is sent: each piece as n or n:m without the blanks the check lets through, which
// a server refuses; none when a piece does not parse. The counts of several dimensions are the
// server's to check.
std::optional<std::string> normalised_range(std::string_view range) {
    // " 0 : 2 , 4" becomes "0:2,4". A trailing comma leaves an empty last piece, which does not
    // parse, so "1," gives none.
    std::string out;
    for (std::size_t start = 0;;) {
        // The minimum turns "not found" into the length of the text: the last piece then runs to
        // the end, and the comparison with the size ends the loop.
        const std::size_t comma = std::min(range.find(',', start), range.size());
        const auto part = parse_range_part(range.substr(start, comma - start));
        if (!part) return std::nullopt;
        if (start > 0) out += ',';
        // Equal ends can only come from a single n, because parse_range_part refuses "2:2"; a
        // typed "2" is therefore sent as "2".
        out += part->first == part->second ? fmt::to_string(part->first) : fmt::format("{}:{}", part->first, part->second);
        if (comma == range.size()) return out;
        start = comma + 1;
    }
}

// The form of the range: n or n:m, once or for each of several dimensions.
std::optional<std::string> range_form_error(std::string_view range) {
    // None means the form is good here, the reverse of what none means from the parsers this
    // calls.
    if (range.find(',') != std::string_view::npos) {
        if (normalised_range(range)) return std::nullopt;
        return std::string(range_per_dimension);
    }
    if (parse_range_part(range)) return std::nullopt;
    return std::string(range_one_dimension);
}

// A range of one dimension must cover exactly the values given.
std::optional<std::string> covers_error(std::string_view range, std::size_t count) {
    if (range.find(',') != std::string_view::npos) return std::nullopt;
    // The dereference relies on range_form_error having accepted the same range before;
    // prepare_array must keep that order.
    const auto [first, last] = *parse_range_part(range);
    // 0:18446744073709551615 covers one element more than 64 bits can count.
    const UInt128 covers = UInt128{last} - first + 1;
    // For "2:4", 4 - 2 + 1 gives 3: three values pass, and two give "IndexRange 2:4 covers 3
    // elements, 2 given".
    if (covers == count) return std::nullopt;
    return fmt::format("IndexRange {} covers {} element{}, {} given", range, covers, covers == 1 ? "" : "s", count);
}

PreparedWrite prepare_scalar(const WriteInput& input) {
    auto scalar = parse_scalar(input.kind, input.value_text);
    if (!scalar) return refused(std::string(kind_name(input.kind)), std::move(scalar.error()));
    PreparedWrite out;
    out.type_label = kind_name(input.kind);
    out.value = opc_core::Value{std::move(*scalar)};
    return out;
}

PreparedWrite prepare_array(const WriteInput& input, std::string_view range) {
    auto elements = parse_array(input.kind, input.value_text);
    if (!elements) return refused(array_label(input.kind, std::nullopt), std::move(elements.error()));
    const std::size_t count = elements->size();
    if (!range.empty()) {
        if (auto error = range_form_error(range)) return refused(array_label(input.kind, std::nullopt), std::move(*error));
        if (auto error = covers_error(range, count)) return refused(array_label(input.kind, count), std::move(*error));
    }
    PreparedWrite out;
    out.type_label = array_label(input.kind, count);
    const auto type = input.kind;
    out.value = opc_core::Value{opc_core::VariantArray{type, std::move(*elements), std::nullopt}};
    // The range has passed the form check by now, so this yields a text; without a range the field
    // stays absent.
    if (!range.empty()) out.index_range = normalised_range(range);
    return out;
}

// The bytes, read back under the decoder's limits so that a value the server's decoder would refuse
// (a String past 16 MiB) is refused here first.
std::optional<std::string> encode(PreparedWrite& out) {
    // Needs out.value to be set, which holds because prepare_write returns early on an error.
    auto bytes = opc_core::codec::writer::encode_variant_bytes(*out.value);
    if (!bytes) return bytes.error().text();
    opc_core::codec::Decoder decoder(*bytes, opc_core::codec::Limits{}, false, false);
    if (auto read = opc_core::codec::decode_variant(decoder, false); !read) return read.error().text();
    // Stored only after the read back has succeeded, so a refused value leaves out.bytes empty.
    out.bytes = std::move(*bytes);
    return std::nullopt;
}

std::optional<double> number_of(const Variant& v) {
    return std::visit(
        [](const auto& x) -> std::optional<double> {
            using T = std::decay_t<decltype(x)>;
            // bool is an arithmetic type in C++ and has to be excluded by name, or true would be
            // held against the range as 1.
            if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) return static_cast<double>(x);
            else return std::nullopt;
        },
        v);
}

// The bounds themselves are inside: with 0 to 100, a value of 100 passes and 100.5 does not. One
// element beyond is enough for an array, and a null value or an array without an element list is
// never outside.
bool outside(const opc_core::Value& value, const EngineeringRange& range) {
    const auto beyond = [&](const Variant& v) {
        const auto x = number_of(v);
        return x && (*x < range.low || *x > range.high);  // NaN compares false: never outside
    };
    if (const auto* scalar = value.scalar()) return beyond(*scalar);
    if (const auto* array = value.array(); array && array->values)
        return std::any_of(array->values->begin(), array->values->end(), beyond);
    return false;
}

std::string range_warning(const EngineeringRange& range, std::string_view unit) {
    using opc_core::codec::text::format_double;
    return fmt::format(
        "Outside EURange {} \u2026 {}{}. EURange is the instrument range, not a write limit; the server decides.",
        format_double(range.low), format_double(range.high), unit.empty() ? std::string() : " " + std::string(unit));
}

}  // namespace

std::optional<std::pair<std::uint64_t, std::uint64_t>> parse_range_part(std::string_view piece) {
    piece = hvx_core::unicode::trim(piece);
    const std::size_t colon = piece.find(':');
    // Without a colon the substring runs to the end of the piece, so this one call reads both "n"
    // and the n of "n:m".
    const auto first = index_number(piece.substr(0, colon));
    if (!first) return std::nullopt;
    if (colon == std::string_view::npos) return std::pair{*first, *first};
    const auto last = index_number(piece.substr(colon + 1));
    // A second colon ends up in the right-hand text and fails its digit test, so "1:2:3" gives
    // none.
    if (!last || *first >= *last) return std::nullopt;
    return std::pair{*first, *last};
}

PreparedWrite prepare_write(const WriteInput& input) {
    // Trimmed before the choice below, so a range field holding only blanks counts as no range.
    const std::string_view range = hvx_core::unicode::trim(input.index_range_text);
    PreparedWrite out = input.array ? prepare_array(input, range) : prepare_scalar(input);
    if (out.error) return out;
    if (auto error = encode(out)) {
        // encode has left the bytes empty, so clearing the value and the range is enough to keep
        // an error from travelling with either; the type label stays for display.
        out.error = fmt::format("The value cannot be encoded: {}", *error);
        out.value.reset();
        out.index_range.reset();
        return out;
    }
    if (input.eu_range && outside(*out.value, *input.eu_range)) out.warning = range_warning(*input.eu_range, input.unit);
    return out;
}

namespace {

// Two integer kinds by their exact values: through a double, 64-bit integers past 2^53 would meet
// their neighbours, and a read-back of a different number would pass for the one written.
std::optional<bool> integers_equal(const opc_core::Variant& a, const opc_core::Variant& b) {
    return std::visit(
        [](const auto& x, const auto& y) -> std::optional<bool> {
            using X = std::decay_t<decltype(x)>;
            using Y = std::decay_t<decltype(y)>;
            constexpr bool integers = std::is_integral_v<X> && !std::is_same_v<X, bool> && std::is_integral_v<Y> &&
                                      !std::is_same_v<Y, bool>;
            // The choice must be made at compile time, since cmp_equal does not compile for bool
            // or for non-integers. It compares by value across signedness: Int32 -1 and UInt32
            // 4294967295 differ, where a plain == would convert one and call them equal.
            if constexpr (integers) return std::cmp_equal(x, y);
            else return std::nullopt;
        },
        static_cast<const opc_core::VariantData&>(a), static_cast<const opc_core::VariantData&>(b));
}

}  // namespace

bool numerically_equal(const opc_core::Variant& a, const opc_core::Variant& b) {
    // A NaN can equal itself only here, by its bit pattern; the comparison of doubles at the end
    // would say no.
    if (a == b) return true;
    // An answer of false has to end the comparison too: 9007199254740993 and 9007199254740992
    // differ as integers but become the same double, which the last line would accept.
    if (const auto exact = integers_equal(a, b)) return *exact;
    const auto x = opc_core::numeric_value(a);
    const auto y = opc_core::numeric_value(b);
    return x && y && *x == *y;
}

}  // namespace opc_ui::value_entry
