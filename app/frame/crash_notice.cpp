#include "frame/crash_notice.hpp"

#include "crash/crash_report.hpp"

#include <hvx_core/file_write.hpp>

#include <algorithm>
#include <charconv>
#include <string>

namespace halvex::frame {

std::uint64_t parse_seen(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return 0;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

std::optional<std::filesystem::path> newest_unseen(
    std::span<const std::pair<std::uint64_t, std::filesystem::path>> reports, std::uint64_t seen) {
    const std::pair<std::uint64_t, std::filesystem::path>* best = nullptr;
    for (const auto& report : reports) {
        if (report.first <= seen) continue;
        if (!best || report > *best) best = &report;
    }
    if (!best) return std::nullopt;
    return best->second;
}

std::optional<std::filesystem::path> take_unseen_crash(const std::filesystem::path& crash_folder) {
    const std::filesystem::path marker = crash_folder / "seen";
    const auto text = hvx_core::read_file(marker);
    const std::uint64_t seen = text ? parse_seen(*text) : 0;
    const auto reports = crash::list_crash_reports(crash_folder);
    std::optional<std::filesystem::path> report = newest_unseen(reports, seen);
    if (!report) return std::nullopt;
    std::uint64_t largest = 0;
    for (const auto& [seconds, path] : reports) largest = std::max(largest, seconds);
    (void)hvx_core::write_file_atomic(marker, std::to_string(largest));
    return report;
}

}  // namespace halvex::frame
