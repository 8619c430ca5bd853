/*
 * Turns the enums and small value types of a register map into text, numbers and word counts, and
 * reads a data type back from its text. One alias table serves both directions: parsing accepts
 * every row, while formatting takes the first row of a tag, so the order of the rows decides what
 * is written. Ascii stays outside the table because it carries a length, and both directions
 * handle it as a case of its own.
 */
#include <mb_core/map.hpp>

#include <hvx_core/shortest_decimal.hpp>
#include <hvx_core/unicode_text.hpp>

#include <charconv>
#include <fmt/format.h>

namespace mb_core {
namespace {

struct TypeAlias {
    std::string_view text;
    ValueType::Tag tag;
};

// Every accepted spelling, lower case; the first of each tag is its written form.
constexpr TypeAlias type_aliases[] = {
    {"bool", ValueType::Bool},      {"bit", ValueType::Bool},        {"coil", ValueType::Bool},
    {"int16", ValueType::I16},      {"i16", ValueType::I16},         {"s16", ValueType::I16},
    {"uint16", ValueType::U16},     {"u16", ValueType::U16},         {"int32", ValueType::I32},
    {"i32", ValueType::I32},        {"s32", ValueType::I32},         {"uint32", ValueType::U32},
    {"u32", ValueType::U32},        {"float32", ValueType::F32},     {"f32", ValueType::F32},
    {"float", ValueType::F32},      {"real", ValueType::F32},        {"int64", ValueType::I64},
    {"i64", ValueType::I64},        {"s64", ValueType::I64},         {"uint64", ValueType::U64},
    {"u64", ValueType::U64},        {"float64", ValueType::F64},     {"f64", ValueType::F64},
    {"double", ValueType::F64},     {"bits", ValueType::Bits},       {"bitfield", ValueType::Bits},
    {"enum", ValueType::Enum},      {"time_of_day", ValueType::TimeOfDay}, {"tod", ValueType::TimeOfDay},
    {"bcd16", ValueType::Bcd16},    {"bcd", ValueType::Bcd16},
};

// The length after "ascii:": 1..255 in decimal, an optional "+", leading zeros allowed.
std::optional<std::uint8_t> ascii_length(std::string_view rest) {
    rest = hvx_core::unicode::trim(rest);
    if (rest.starts_with('+')) rest.remove_prefix(1);
    // A lone "+" is empty by now and is refused here; "++8" fails on its second sign.
    if (rest.empty() || rest.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    unsigned value = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // "300" fits an unsigned and is refused by the range, while a digit run too long for an
    // unsigned fails through ec. The upper bound keeps the cast to 8 bits lossless.
    if (ec != std::errc{} || end != rest.data() + rest.size() || value < 1 || value > 255) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

}  // namespace

std::uint8_t read_function(RegisterKind kind) {
    switch (kind) {
        case RegisterKind::Coil: return 1;
        case RegisterKind::Discrete: return 2;
        case RegisterKind::Input: return 4;
        case RegisterKind::Holding: return 3;
    }
    // Reached only when kind holds a value outside the enumerators; it then counts as a holding
    // register, the same choice kind_text makes.
    return 3;
}

std::string_view kind_text(RegisterKind kind) {
    switch (kind) {
        case RegisterKind::Coil: return "coil";
        case RegisterKind::Discrete: return "discrete";
        case RegisterKind::Input: return "input";
        case RegisterKind::Holding: return "holding";
    }
    return "holding";
}

std::string_view order_text(WordOrder order) {
    switch (order) {
        case WordOrder::ABCD: return "ABCD";
        case WordOrder::CDAB: return "CDAB";
        case WordOrder::BADC: return "BADC";
        case WordOrder::DCBA: return "DCBA";
    }
    return "ABCD";
}

unsigned ValueType::word_count() const {
    switch (tag) {
        case I32: case U32: case F32: return 2;
        case I64: case U64: case F64: return 4;
        // Two characters share a word and an odd last one takes a word of its own: len 5 gives (5
        // + 1) / 2 = 3.
        case Ascii: return len < 2 ? 1 : (len + 1u) / 2;
        default: return 1;
    }
}

std::string ValueType::fmt() const {
    // The leading :: is needed because the bare name fmt finds this member function here, not the
    // library namespace.
    if (tag == Ascii) return ::fmt::format("ascii:{}", len);
    for (const auto& alias : type_aliases)
        if (alias.tag == tag) return std::string(alias.text);
    return "uint16";
}

std::expected<ValueType, std::string> ValueType::parse(std::string_view typed) {
    const std::string_view trimmed = hvx_core::unicode::trim(typed);
    if (trimmed.empty()) return std::unexpected(std::string());
    std::string lower(trimmed);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const auto& alias : type_aliases)
        if (lower == alias.text) return ValueType(alias.tag);
    // Lower-casing ASCII letters keeps byte offsets, so the rest can come from the typed text.
    if (lower.starts_with("ascii:"))
        if (auto len = ascii_length(trimmed.substr(6))) return ValueType::ascii(*len);
    // A bad length such as "ascii:0" also ends here, so the error shows the whole typed text and
    // not just the number.
    return std::unexpected(std::string(trimmed));
}

std::string value_type_error(std::string_view text) {
    return fmt::format("unknown data type \"{}\" (int16, uint16, int32, uint32, float32, int64, uint64, float64, "
                       "bits, enum, time_of_day, bcd16, bool, ascii:N)",
                       text);
}

double Scale::factor() const { return op == Op::Mul ? value : 1.0 / value; }

std::string Scale::fmt() const {
    return (op == Op::Mul ? "\u00D7" : "\u00F7") + hvx_core::shortest_decimal::plain(value);
}

unsigned Register::word_count() const {
    // One address of these tables is one bit, so the type is ignored: a coil typed F32 counts 1,
    // not 2.
    if (kind == RegisterKind::Coil || kind == RegisterKind::Discrete) return 1;
    return type.word_count();
}

std::string MapError::message() const {
    if (const auto* json = std::get_if<Json>(&value)) return fmt::format("map JSON: {}", json->text);
    // std::get relies on Schema being the only alternative besides Json; a third one would make it
    // throw here.
    return fmt::format("map schema {} is newer than this version understands ({})", std::get<Schema>(value).schema,
                       Map::current_schema);
}

}  // namespace mb_core
