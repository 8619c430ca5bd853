#include <opc_ui/value_entry/texts.hpp>

#include <opc_ui/views/texts.hpp>

#include <opc_core/codec/text/status.hpp>
#include <opc_core/codec/text/value.hpp>

#include <fmt/format.h>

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
    if (const auto* text = std::get_if<opc_core::NullableString>(&variant)) return text->has_value() ? in_quotes(**text) : "null";
    return number_or_type_name(variant);
}

std::string status_suffix(std::optional<opc_core::StatusCode> status) {
    if (!status) return "";
    return fmt::format(" ({} 0x{:08X})", codec_text::status_code_text(status->code).view(), status->code);
}

}  // namespace opc_ui::value_entry
