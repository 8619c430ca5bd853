#include <mqtt_ui/views/text.hpp>

#include <tessel_ui/theme.hpp>

#include <hvx_core/shortest_decimal.hpp>

#include <fmt/format.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <vector>

namespace mqtt_ui {

std::string format_time_ms(std::int64_t ms) {
    std::int64_t seconds = ms / 1000;
    std::int64_t rest = ms % 1000;
    if (rest < 0) {  // towards the earlier second, with a positive remainder
        --seconds;
        rest += 1000;
    }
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
    if (x != 0 && (magnitude >= 10'000'000 || magnitude < 0.001)) return exponent_form(x);
    std::string text = as_f32 ? hvx_core::shortest_decimal::plain(static_cast<float>(x)) : hvx_core::shortest_decimal::plain(x);
    if (text.find('.') == std::string::npos && text.find('e') == std::string::npos) text += ".0";
    return text;
}

}  // namespace mqtt_ui

namespace mqtt_ui::views {
namespace {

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
    base.append(parts.back(), 0, tessel_ui::TextFormat::simple(tessel_ui::theme::mono_medium(12), last));
    return base;
}

std::string byte_size_text(std::uint64_t bytes) {
    const double n = static_cast<double>(bytes);
    if (bytes < 1024) return fmt::format("{} B", bytes);
    if (bytes < 1'048'576) return fmt::format("{:.1f} KB", n / 1024.0);
    if (bytes < 1'073'741'824) return fmt::format("{:.1f} MB", n / 1'048'576.0);
    return fmt::format("{:.1f} GB", n / 1'073'741'824.0);
}

std::string duration_text(std::uint64_t ms) {
    const std::uint64_t s = (ms + 500) / 1000;
    if (ms < 59'500) return fmt::format("{} s", s);
    if (ms <= 3'599'499) return fmt::format("{} min", (s + 30) / 60);
    return fmt::format("{} h {:02} min", (ms + 500) / 3'600'000, (s % 3600) / 60);
}

}  // namespace mqtt_ui::views
