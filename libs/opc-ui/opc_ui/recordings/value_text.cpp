/*
 * Turns one item value into its cell text and kind, settling null and non-scalar values first and
 * then choosing by the scalar's type at compile time.
 */
#include <opc_ui/recordings/value_text.hpp>

#include <opc_ui/views/texts.hpp>

#include <type_traits>
#include <variant>

namespace opc_ui::recordings {

ValueText value_text(const opc_core::Value& value, const std::optional<std::string>& text_override,
                     std::uint8_t decimals) {
    if (value.is_null()) return {"null", ValueTextKind::Placeholder};
    const opc_core::Variant* scalar = value.scalar();
    if (!scalar) return {"...", ValueTextKind::Placeholder};
    return std::visit(
        [&](const auto& v) -> ValueText {
            using T = std::decay_t<decltype(v)>;
            // Tested before the arithmetic branch because bool counts as arithmetic too, and true
            // would otherwise show as a number. An override is not looked at here.
            if constexpr (std::is_same_v<T, bool>) {
                return {v ? "true" : "false", ValueTextKind::Text};
            } else if constexpr (std::is_arithmetic_v<T>) {
                if (text_override) return {*text_override, ValueTextKind::Text};
                return {views::format_grouped(static_cast<double>(v), decimals), ValueTextKind::Number};
            } else if constexpr (std::is_same_v<T, opc_core::NullableString>) {
                // A null string shows as a pair of quotes, the same as an empty one.
                return {'"' + v.value_or("") + '"', ValueTextKind::Quoted};
            } else {
                return {"...", ValueTextKind::Placeholder};
            }
        },
        static_cast<const opc_core::VariantData&>(*scalar));
}

}  // namespace opc_ui::recordings
