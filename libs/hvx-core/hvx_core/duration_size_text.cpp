#include <hvx_core/duration_size_text.hpp>

#include <fmt/format.h>

namespace hvx_core {
namespace {

constexpr std::int64_t half_second_ms = 500;
constexpr std::uint64_t kilobyte = 1'024;
constexpr std::uint64_t megabyte = kilobyte * kilobyte;
constexpr std::uint64_t gigabyte = megabyte * kilobyte;

}  // namespace

std::string format_duration(std::int64_t ms) {
    // Division truncates toward zero, which keeps a small negative duration at "0 s".
    if (ms < 0) return fmt::format("{} s", (ms + half_second_ms) / 1'000);
    // Unsigned, so that rounding the largest duration cannot overflow. Each bound is one of the
    // rounded value, so that 59,500 ms never reads "60 s".
    const std::uint64_t rounded = static_cast<std::uint64_t>(ms) + half_second_ms;
    const std::uint64_t seconds = rounded / 1'000;
    if (rounded < 60'000) return fmt::format("{} s", seconds);
    if (rounded < 3'600'000) return fmt::format("{} min", (seconds + 30) / 60);
    return fmt::format("{} h {:02} min", rounded / 3'600'000, seconds % 3'600 / 60);
}

std::string format_bytes(std::uint64_t bytes) {
    // fmt writes one decimal rounded from the double's exact value, ties to even, as the text wants.
    const double n = static_cast<double>(bytes);
    if (bytes < kilobyte) return fmt::format("{} B", bytes);
    if (bytes < megabyte) return fmt::format("{:.1f} KB", n / static_cast<double>(kilobyte));
    if (bytes < gigabyte) return fmt::format("{:.1f} MB", n / static_cast<double>(megabyte));
    return fmt::format("{:.1f} GB", n / static_cast<double>(gigabyte));
}

}  // namespace hvx_core
