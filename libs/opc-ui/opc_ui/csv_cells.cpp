/*
 * Turns single values into CSV cell text: strings go through the shared field rules, and scalars
 * are dispatched on the type the variant holds, with no text for those that have no plain number.
 */
#include <opc_ui/csv_cells.hpp>

#include <opc_core/codec/text/number.hpp>

#include <hvx_core/csv_field.hpp>

#include <fmt/format.h>

#include <cmath>
#include <type_traits>

namespace opc_ui::csv {

std::string plain_cell(std::string_view text) { return hvx_core::csv_field(text); }

std::string text_cell(std::string_view text) {
    std::string out;
    hvx_core::append_text_field(out, text);
    return out;
}

std::optional<std::string> number_text(const opc_core::Variant& scalar) {
    return std::visit(
        [](const auto& v) -> std::optional<std::string> {
            using T = std::decay_t<decltype(v)>;
            // Tested ahead of the integral branch because `std::is_integral_v<bool>` is true.
            if constexpr (std::is_same_v<T, bool>) {
                return std::nullopt;
            } else if constexpr (std::is_integral_v<T>) {
                return fmt::format("{}", v);
            } else if constexpr (std::is_floating_point_v<T>) {
                const double d = static_cast<double>(v);
                // NaN and the infinities end here, so the plain formatter below receives finite
                // values alone.
                if (!std::isfinite(d)) return std::nullopt;
                return opc_core::codec::text::format_double_plain(d);
            } else {
                return std::nullopt;
            }
        },
        static_cast<const opc_core::VariantData&>(scalar));
}

}  // namespace opc_ui::csv
