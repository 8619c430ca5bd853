#include <opc_ui/value_entry/equality.hpp>

#include <optional>
#include <type_traits>
#include <utility>

namespace opc_ui::value_entry {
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
            if constexpr (integers) return std::cmp_equal(x, y);
            else return std::nullopt;
        },
        static_cast<const opc_core::VariantData&>(a), static_cast<const opc_core::VariantData&>(b));
}

}  // namespace

bool numerically_equal(const opc_core::Variant& a, const opc_core::Variant& b) {
    if (a == b) return true;
    if (const auto exact = integers_equal(a, b)) return *exact;
    const auto x = opc_core::numeric_value(a);
    const auto y = opc_core::numeric_value(b);
    return x && y && *x == *y;
}

}  // namespace opc_ui::value_entry
