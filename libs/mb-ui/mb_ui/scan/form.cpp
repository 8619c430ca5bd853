#include <mb_ui/scan/form.hpp>

#include <hvx_core/unicode_text.hpp>

#include <algorithm>
#include <charconv>
#include <fmt/format.h>
#include <optional>

namespace mb_ui::scan {

std::optional<std::uint32_t> number_in(std::string_view text, std::uint32_t low, std::uint32_t high) {
    text = hvx_core::unicode::trim(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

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

std::optional<std::string> latency_hint(std::optional<std::uint32_t> adapter_latency_ms,
                                        std::span<const std::uint32_t> response_us,
                                        std::optional<std::uint32_t> timeout_ms) {
    if (!adapter_latency_ms || *adapter_latency_ms < 3) return std::nullopt;
    if (std::ranges::none_of(response_us, [](std::uint32_t us) { return us >= 500; })) return std::nullopt;
    std::uint32_t low = UINT32_MAX, high = 0;
    for (const auto us : response_us) {
        const auto ms = static_cast<std::uint32_t>((std::uint64_t{us} + 500) / 1000);
        if (ms == 0) continue;
        low = std::min(low, ms);
        high = std::max(high, ms);
    }
    const auto floor = 5 * ((high + 4 + 4) / 5);  // the slowest unit plus 4 ms, up to a multiple of 5
    const auto timeout = timeout_ms.value_or(0);
    const auto advice = timeout < floor ? fmt::format("{} ms would miss them; use at least {} ms.", timeout, floor)
                                        : fmt::format("{} ms is the floor that stays fast.", floor);
    return fmt::format("Units here answer in {}–{} ms, {} of them in the FTDI latency timer. A timeout under ~{} ms "
                       "would miss them; {}",
                       low, high, *adapter_latency_ms, floor, advice);
}

}  // namespace mb_ui::scan
