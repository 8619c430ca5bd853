/*
 * Formats times, numbers and topics for display. Times are split into whole seconds for the C
 * library and milliseconds added by hand, since strftime has no field for them. Numbers take
 * either a plain or an exponent form by magnitude. Both topic functions work on the same split
 * into levels, which has at least one entry even for an empty topic.
 */
#include <mqtt_ui/views/text.hpp>

#include <tessel_ui/theme.hpp>

#include <hvx_core/duration_size_text.hpp>
#include <hvx_core/shortest_decimal.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <vector>

namespace mqtt_ui::views {

std::string format_time_ms(std::int64_t ms) {
    std::int64_t seconds = ms / 1000;
    std::int64_t rest = ms % 1000;
    // Division truncates towards zero, so -1 ms gives 0 s and -1 ms; this turns it into -1 s and
    // 999 ms.
    if (rest < 0) {  // towards the earlier second, with a positive remainder
        --seconds;
        rest += 1000;
    }
    // A coarse bound from the int year in std::tm, with each year counted as 366 days. Times
    // inside it that still do not fit make localtime_r fail.
    constexpr std::int64_t limit = std::int64_t(std::numeric_limits<int>::max() - 1900) * 366 * 86400;
    if (seconds > limit || seconds < -limit) return {};
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return {};
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%H:%M:%S", &local);
    if (n == 0) return {};
    return fmt::format("{}.{:03}", std::string_view(text, n), rest);
}

namespace {

// "1.2346e7": four digits after the point, the exponent without a plus sign or leading zeros.
std::string exponent_form(double x) {
    // 12345678 prints as "1.2346e+07" and leaves as "1.2346e7"; 0.00012 leaves as "1.2000e-4". The
    // exponent is taken apart because fmt writes its sign and at least two digits.
    std::string text = fmt::format("{:.4e}", x);
    const auto e = text.find('e');
    if (e == std::string::npos) return text;
    std::string mantissa = text.substr(0, e);
    std::string_view exp = std::string_view(text).substr(e + 1);
    bool negative = false;
    if (!exp.empty() && (exp.front() == '+' || exp.front() == '-')) {
        negative = exp.front() == '-';
        exp.remove_prefix(1);
    }
    while (exp.size() > 1 && exp.front() == '0') exp.remove_prefix(1);
    return fmt::format("{}e{}{}", mantissa, negative ? "-" : "", exp);
}

}  // namespace

std::string format_float(double x, bool as_f32) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    const double magnitude = std::abs(x);
    // Zero is let through by name, as its magnitude is below 0.001 and it would otherwise get an
    // exponent.
    if (x != 0 && (magnitude >= 10'000'000 || magnitude < 0.001)) return exponent_form(x);
    // Narrowed first for 32-bit values: a float 0.1 widened to double would otherwise show as
    // 0.10000000149011612.
    std::string text = as_f32 ? hvx_core::shortest_decimal::plain(static_cast<float>(x)) : hvx_core::shortest_decimal::plain(x);
    if (text.find('.') == std::string::npos && text.find('e') == std::string::npos) text += ".0";
    return text;
}


namespace {

// Empty levels are kept: "/a/" gives "", "a" and "", and an empty topic gives one empty level. The
// views point into `topic`, which must outlive them.
std::vector<std::string_view> levels_of(std::string_view topic) {
    std::vector<std::string_view> levels;
    std::size_t start = 0;
    while (true) {
        const auto slash = topic.find('/', start);
        if (slash == std::string_view::npos) {
            levels.push_back(topic.substr(start));
            return levels;
        }
        levels.push_back(topic.substr(start, slash - start));
        start = slash + 1;
    }
}

}  // namespace

std::string short_topic(std::string_view topic) {
    const auto levels = levels_of(topic);
    // The first level of a four-level topic is already dropped: "a/b/c/d" becomes "…/b/c/d".
    if (levels.size() < 4) return std::string(topic);
    const std::size_t n = levels.size();
    return fmt::format("…/{}/{}/{}", levels[n - 3], levels[n - 2], levels[n - 1]);
}

tessel_ui::TextJob topic_job(tessel_ui::TextJob base, std::string_view topic, tessel_ui::Colour last,
                             tessel_ui::Colour levels) {
    const auto parts = levels_of(topic);
    const auto plain = tessel_ui::TextFormat::simple(tessel_ui::FontId::monospace(12), levels);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        base.append(parts[i], 0, plain);
        base.append("/", 0, plain);
    }
    // back() needs no test for an empty list, because levels_of returns at least one level.
    base.append(parts.back(), 0, tessel_ui::TextFormat::simple(tessel_ui::theme::mono_medium(12), last));
    return base;
}

std::string byte_size_text(std::uint64_t bytes) { return hvx_core::format_bytes(bytes); }

std::string duration_text(std::uint64_t ms) {
    // A duration past the signed range is no duration a recording has; the shared text is signed.
    return hvx_core::format_duration(static_cast<std::int64_t>(std::min<std::uint64_t>(ms, std::numeric_limits<std::int64_t>::max())));
}

}  // namespace mqtt_ui::views
