#include <mb_ui/scan/form.hpp>

#include <charconv>
#include <fmt/format.h>
#include <optional>

namespace mb_ui::scan {
namespace {

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// An unsigned decimal number, an optional leading "+" allowed, within low..high.
std::optional<std::uint32_t> number_in(std::string_view text, std::uint32_t low, std::uint32_t high) {
    text = trimmed(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

}  // namespace

std::expected<mb_engine::scanner::UnitScan, std::string> read_unit_form(std::string_view from, std::string_view to,
                                                                        std::string_view timeout,
                                                                        bool exception_counts) {
    const auto first = number_in(from, 1, 247);
    if (!first) return std::unexpected(std::string("from must be a unit ID from 1 to 247"));
    const auto last = number_in(to, 1, 247);
    if (!last) return std::unexpected(std::string("to must be a unit ID from 1 to 247"));
    if (*last < *first) return std::unexpected(std::string("from is after to"));
    const auto ms = number_in(timeout, 10, 5000);
    if (!ms) return std::unexpected(std::string("timeout must be 10 to 5000 ms"));
    return mb_engine::scanner::UnitScan{.first = static_cast<std::uint8_t>(*first),
                                        .last = static_cast<std::uint8_t>(*last),
                                        .exception_counts = exception_counts,
                                        .timeout_ms = *ms};
}

std::string estimate_text(const mb_engine::scanner::UnitScan& scan) {
    const std::uint32_t n = scan.last >= scan.first ? scan.last - scan.first + 1u : 1u;
    const std::uint32_t worst = n * scan.timeout_ms + 50;
    return fmt::format("{} × {} ms ≈ {}.{} s", n, scan.timeout_ms, worst / 1000, worst / 100 % 10);
}

}  // namespace mb_ui::scan
