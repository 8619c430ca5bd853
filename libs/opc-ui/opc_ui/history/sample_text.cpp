/*
 * Turns a history point into the text and colour of its value, a StatusCode into a colour, and a
 * length of time into a short text. A number's text comes from the exact integer where the point
 * has one and from the double otherwise, while both colour functions test the status before
 * anything else. None of this keeps state, so the functions can be called in any order.
 */
#include <opc_ui/history/sample_text.hpp>

#include <opc_ui/views/texts.hpp>

#include <opc_core/codec/text/status.hpp>
#include <opc_core/value.hpp>

#include <hvx_core/thousands.hpp>

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <variant>

namespace opc_ui::history {
namespace {

// An Int64 or UInt64 in all its digits, which the double beside it may not hold, written as
// `format_grouped` writes a number.
std::optional<std::string> exact_integer_text(const opc_ui::history::HistoryPoint& point, std::uint8_t decimals) {
    std::string text;
    if (const auto* u = std::get_if<std::uint64_t>(&point.wide)) {
        text = hvx_core::thousands::grouped(*u);
    } else if (const auto* i = std::get_if<std::int64_t>(&point.wide)) {
        text = hvx_core::thousands::grouped_signed(*i);
    } else {
        return std::nullopt;
    }
    // Zeros stand in for the decimals an integer lacks, so that it has the same form as a double:
    // 12 with two decimals becomes 12.00.
    if (decimals > 0) {
        text += '.';
        text.append(decimals, '0');
    }
    return text;
}

}  // namespace

std::string sample_value_text(const opc_ui::history::HistoryPoint& point, std::uint8_t decimals, bool whole) {
    if (point.numeric) {
        // Infinities read NaN too. The test looks at the double and comes before the exact integer
        // is tried.
        if (!std::isfinite(point.value)) return "NaN";
        if (auto exact = exact_integer_text(point, whole ? 0 : decimals)) return std::move(*exact);
        return views::format_grouped(point.value, whole ? 0 : decimals);
    }
    return point.text.empty() ? std::string("no data") : point.text;
}

tessel_ui::Colour sample_value_colour(const opc_ui::history::HistoryPoint& point, const tessel_ui::theme::Colours& c) {
    if (opc_core::is_bad(point.status)) return c.bad;
    if (opc_core::is_uncertain(point.status)) return c.warn;
    if (point.numeric) return c.code_number;
    return point.text.empty() ? c.text_muted : c.code_keyword;
}

tessel_ui::Colour status_colour(std::uint32_t status, const tessel_ui::theme::Colours& c) {
    if (opc_core::is_bad(status)) return c.bad;
    if (opc_core::is_uncertain(status)) return c.warn;
    if (!opc_core::codec::text::status_info_bits(status).empty()) return c.text_secondary;
    return c.text_muted;
}

namespace {

// Whole minutes, halves away from zero, saturating rather than overflowing.
std::int64_t whole_minutes(double minutes) {
    const double rounded = std::round(minutes);
    if (std::isnan(rounded)) return 0;
    // 2^63 is about 9.223e18, so values from 9.2e18 up are capped before the cast, which is
    // undefined for a result out of range.
    if (rounded >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(rounded);
}

}  // namespace

std::string format_span(std::int64_t ms) {
    const double s = static_cast<double>(ms < 0 ? 0 : ms) / 1000.0;
    if (s < 90) return fmt::format("{:.0f} s", s);
    if (s < 3600) {
        const double m = s / 60;
        if (std::abs(m - std::round(m)) < 0.05) return fmt::format("{:.0f} min", m);
        return fmt::format("{:.1f} min", m);
    }
    // Rounding the total before splitting it keeps the minutes below 60: 7,190 s is 119.83
    // minutes, rounded to 120 and written 2 h, not 1 h 60 min.
    const std::int64_t minutes = whole_minutes(s / 60);
    if (minutes % 60 == 0) return fmt::format("{} h", minutes / 60);
    return fmt::format("{} h {} min", minutes / 60, minutes % 60);
}

}  // namespace opc_ui::history
