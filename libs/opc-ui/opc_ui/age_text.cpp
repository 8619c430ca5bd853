#include <opc_ui/age_text.hpp>

#include <fmt/format.h>

namespace opc_ui {
namespace {

constexpr std::int64_t minute_s = 60;
constexpr std::int64_t hour_s = 3'600;
constexpr std::int64_t day_s = 86'400;
// Up to 47 h 59 min the hours stay readable beside the minutes; from 48 h whole days say more.
constexpr std::int64_t hours_until_s = 2 * day_s;

}  // namespace

std::string format_age(std::int64_t ms) {
    const std::int64_t s = ms < 0 ? 0 : ms / 1'000;
    if (s < minute_s) return fmt::format("{} s", s);
    if (s < hour_s) return fmt::format("{} min", s / minute_s);
    if (s < hours_until_s) return fmt::format("{} h {} min", s / hour_s, s % hour_s / minute_s);
    return fmt::format("{} days", s / day_s);
}

}  // namespace opc_ui
