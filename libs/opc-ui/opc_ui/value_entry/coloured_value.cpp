/*
 * Gives a value its text and tone. coloured_value_text settles the text first and then lets the
 * status choose the tone; only when that is neither Bad nor Uncertain does type_tone look at the
 * type, so a Bad value keeps its text but not its type's tone.
 */
#include <opc_ui/value_entry/coloured_value.hpp>

#include <opc_ui/value_entry/texts.hpp>


#include <type_traits>
#include <variant>

namespace opc_ui::value_entry {
namespace {

ValueTone type_tone(const opc_core::Value& value, bool annotated) {
    const opc_core::Variant* scalar = value.scalar();
    if (scalar == nullptr) return ValueTone::Muted;
    return std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // Tested before is_arithmetic_v, which holds for bool too: in the other order a
            // Boolean without an annotation would get the Number tone.
            if constexpr (std::is_same_v<T, bool>) return ValueTone::Keyword;
            else if constexpr (std::is_arithmetic_v<T>) return annotated ? ValueTone::Keyword : ValueTone::Number;
            else if constexpr (std::is_same_v<T, opc_core::NullableString>) return ValueTone::String;
            else return ValueTone::Muted;
        },
        static_cast<const opc_core::VariantData&>(*scalar));
}

std::string own_text(const opc_core::Value& value) {
    return value.is_null() ? std::string("null") : plain_value_text(value);
}

}  // namespace

ColouredValue coloured_value_text(const opc_core::Value& value, std::string_view display_text, std::uint32_t status,
                                  bool annotated) {
    std::string text = display_text.empty() ? own_text(value) : std::string(display_text);
    if (opc_core::is_bad(status)) return {std::move(text), ValueTone::Bad};
    if (opc_core::is_uncertain(status)) return {std::move(text), ValueTone::Warning};
    return {std::move(text), type_tone(value, annotated)};
}

}  // namespace opc_ui::value_entry
