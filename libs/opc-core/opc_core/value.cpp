/*
 * Holds the parts of the value model that defaulted code cannot give: the range check on type ids,
 * the exact comparison of Variants and the conversion of numbers to double.
 */
#include <opc_core/value.hpp>

#include <bit>
#include <type_traits>

namespace opc_core {

std::optional<BuiltinType> builtin_type_from_id(unsigned id) {
    if (id < 1 || id > 25) return std::nullopt;
    return static_cast<BuiltinType>(id);
}

bool operator==(const Variant& a, const Variant& b) {
    if (const auto* x = std::get_if<float>(&a)) {
        const auto* y = std::get_if<float>(&b);
        return y && std::bit_cast<std::uint32_t>(*x) == std::bit_cast<std::uint32_t>(*y);
    }
    if (const auto* x = std::get_if<double>(&a)) {
        const auto* y = std::get_if<double>(&b);
        return y && std::bit_cast<std::uint64_t>(*x) == std::bit_cast<std::uint64_t>(*y);
    }
    // The casts pick std::variant's own comparison; without them this operator would call itself
    // without end.
    return static_cast<const VariantData&>(a) == static_cast<const VariantData&>(b);
}

std::optional<double> numeric_value(const Variant& variant) {
    return std::visit(
        [](const auto& v) -> std::optional<double> {
            using T = std::decay_t<decltype(v)>;
            // bool counts as arithmetic in C++, so it is excluded by name; wrapped numbers such as
            // StatusCode are structs and give none.
            if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) return static_cast<double>(v);
            else return std::nullopt;
        },
        static_cast<const VariantData&>(variant));
}

}  // namespace opc_core
