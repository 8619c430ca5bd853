/*
 * Builds the display texts in layers: numbers, Booleans and type names come from one shared
 * helper, and the functions around it differ in how they treat strings, nulls and arrays. Several
 * of them fall back on the plain text, so a change there also reaches the message text and the
 * text of a node's current value.
 */
#include <opc_ui/value_entry/texts.hpp>

#include <opc_ui/views/texts.hpp>

#include <fmt/format.h>
#include <opc_core/codec/text/status.hpp>
#include <opc_core/codec/text/value.hpp>

#include <type_traits>
#include <variant>

namespace opc_ui::value_entry {

namespace {

namespace codec_text = opc_core::codec::text;

// Booleans and numbers by the codec's number text, every type without a short form by its name;
// strings are the callers' business, since each shows them its own way.
std::string number_or_type_name(const opc_core::Variant& variant) {
    if (auto text = codec_text::number_text(variant)) return std::move(*text);
    return codec_text::variant_type_name(variant);
}

std::string in_quotes(std::string_view text) { return fmt::format("\"{}\"", text); }

}  // namespace

std::string plain_variant_text(const opc_core::Variant& variant) {
    if (const auto* text = std::get_if<opc_core::NullableString>(&variant)) return text->value_or("");
    return number_or_type_name(variant);
}

std::string plain_value_text(const opc_core::Value& value, std::string_view separator) {
    if (const auto* scalar = value.scalar()) return plain_variant_text(*scalar);
    const auto* array = value.array();
    if (array == nullptr || !array->values) return "";
    const std::vector<opc_core::Variant>& elements = *array->values;
    std::string out;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        // Decided by the index and not by whether the text is still empty, because an empty first
        // string must keep its place: "" and "a" give ", a".
        if (i > 0) out += separator;
        out += plain_variant_text(elements[i]);
    }
    return out;
}

std::string message_value_text(const opc_core::Value& value, std::uint8_t decimals) {
    const auto* scalar = value.scalar();
    if (scalar == nullptr) return plain_value_text(value);
    if (auto number = opc_core::numeric_value(*scalar)) return views::format_grouped(*number, decimals);
    if (const auto* text = std::get_if<opc_core::NullableString>(scalar)) return in_quotes(text->value_or(""));
    return plain_variant_text(*scalar);
}

std::string variant_text(const opc_core::Variant& variant) {
    // Keeps three cases apart: a null string is the bare word null, an empty one is a pair of
    // quotes, and a string that spells null stands in quotes.
    if (const auto* text = std::get_if<opc_core::NullableString>(&variant)) return text->has_value() ? in_quotes(**text) : "null";
    return number_or_type_name(variant);
}

std::string status_suffix(std::optional<opc_core::StatusCode> status) {
    // The leading blank and the brackets belong to the suffix, so it can be appended to a sentence
    // without first asking whether there is a status.
    if (!status) return "";
    return fmt::format(" ({} 0x{:08X})", codec_text::status_code_text(status->code).view(), status->code);
}

std::string bit_names(std::uint8_t flags, std::span<const FlagName> table) {
    std::string out;
    for (const FlagName& entry : table) {
        // The modulo keeps the shift within the byte, so an entry with bit 9 would test bit 1.
        // With the AccessLevel table, flags 0x05 give "CurrentRead, HistoryRead".
        if ((flags & (1u << (entry.bit % 8))) == 0) continue;
        if (!out.empty()) out += ", ";
        out += entry.name;
    }
    return out.empty() ? "none" : out;
}

std::string access_level_names(std::uint8_t access_level) { return bit_names(access_level, access_level_flags); }

namespace {

ValueTone type_tone(const opc_core::Value& value, bool annotated) {
    const opc_core::Variant* scalar = value.scalar();
    if (scalar == nullptr) return ValueTone::Muted;
    return std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // bool has to be tested before the arithmetic types, which include it; otherwise an
            // unannotated Boolean would get the Number tone.
            if constexpr (std::is_same_v<T, bool>) return ValueTone::Keyword;
            else if constexpr (std::is_arithmetic_v<T>) return annotated ? ValueTone::Keyword : ValueTone::Number;
            else if constexpr (std::is_same_v<T, opc_core::NullableString>) return ValueTone::String;
            else return ValueTone::Muted;
        },
        static_cast<const opc_core::VariantData&>(*scalar));
}

std::string own_text(const opc_core::Value& value) {
    // Null is caught first because plain_value_text would turn it into an empty text.
    return value.is_null() ? std::string("null") : plain_value_text(value);
}

}  // namespace

ColouredValue coloured_value_text(const opc_core::Value& value, std::string_view display_text, std::uint32_t status,
                                  bool annotated) {
    // The text is settled before the status is looked at, so a Bad or Uncertain status changes the
    // tone and leaves the text as it is.
    std::string text = display_text.empty() ? own_text(value) : std::string(display_text);
    if (opc_core::is_bad(status)) return {std::move(text), ValueTone::Bad};
    if (opc_core::is_uncertain(status)) return {std::move(text), ValueTone::Warning};
    return {std::move(text), type_tone(value, annotated)};
}

}  // namespace opc_ui::value_entry
