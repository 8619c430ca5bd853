#include <opc_ui/csv_cells.hpp>

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <type_traits>

namespace opc_ui::csv {
namespace {

bool needs_quotes(std::string_view text) { return text.find_first_of(",\"\r\n") != std::string_view::npos; }

// The characters a spreadsheet reads as the start of a formula.
bool starts_formula(std::string_view text) {
    return !text.empty() && (text.front() == '=' || text.front() == '+' || text.front() == '-' || text.front() == '@');
}

// "1e+20" as "100000000000000000000", "1.5e-07" as "0.00000015": the shortest digits of the
// double, placed without an exponent.
std::string without_exponent(const std::string& shortest) {
    const auto e = shortest.find('e');
    if (e == std::string::npos) return shortest;
    const bool negative = shortest.front() == '-';
    std::string digits;
    std::size_t point = std::string::npos;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
        if (shortest[i] == '.') point = digits.size();
        else digits.push_back(shortest[i]);
    }
    if (point == std::string::npos) point = digits.size();
    const long exponent = std::strtol(shortest.c_str() + e + 1, nullptr, 10);
    const long at = static_cast<long>(point) + exponent;  // where the point goes in `digits`
    std::string out = negative ? "-" : "";
    if (at <= 0) {
        out += "0." + std::string(static_cast<std::size_t>(-at), '0') + digits;
    } else if (static_cast<std::size_t>(at) >= digits.size()) {
        out += digits + std::string(static_cast<std::size_t>(at) - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<std::size_t>(at)) + "." + digits.substr(static_cast<std::size_t>(at));
    }
    return out;
}

}  // namespace

std::string plain_cell(std::string_view text) {
    if (!needs_quotes(text)) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string text_cell(std::string_view text) {
    if (!starts_formula(text)) return plain_cell(text);
    return plain_cell("'" + std::string(text));
}

std::optional<std::string> number_text(const opc_core::Variant& scalar) {
    return std::visit(
        [](const auto& v) -> std::optional<std::string> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                return std::nullopt;
            } else if constexpr (std::is_integral_v<T>) {
                return fmt::format("{}", v);
            } else if constexpr (std::is_floating_point_v<T>) {
                const double d = static_cast<double>(v);
                if (!std::isfinite(d)) return std::nullopt;
                return without_exponent(fmt::format("{}", d));
            } else {
                return std::nullopt;
            }
        },
        static_cast<const opc_core::VariantData&>(scalar));
}

}  // namespace opc_ui::csv
