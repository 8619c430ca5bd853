// Crash reports: "crash-<unix seconds>.txt" in the crash folder, the ten newest kept.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace halvex::crash {

inline constexpr std::size_t max_message_scalars = 2000;
inline constexpr std::size_t reports_kept = 10;

struct CrashReport {
    std::string message;    // already cut to its first 2,000 characters
    std::string location;   // "file:line:column"
    std::string thread;     // "main", a thread's name, or "(unnamed)"
    std::string backtrace;  // numbered frames, or "unsupported backtrace"
};

// The report text; every occurrence of a home text of two bytes or more becomes "~".
std::string format_crash_report(const CrashReport& report, std::uint64_t unix_seconds,
                                const std::optional<std::string>& home);

// "YYYY-MM-DD HH:MM:SS" in UTC for Unix seconds.
std::string utc_date_time(std::uint64_t unix_seconds);

// The message as a report shows it: the first 2,000 Unicode scalar values.
std::string cut_message(std::string_view message);

// Reports in `folder` as (seconds from the name, path), in the folder's order. Names are
// "crash-" + an unsigned decimal that fits 64 bits (a leading "+" allowed) + ".txt".
std::vector<std::pair<std::uint64_t, std::filesystem::path>> list_crash_reports(const std::filesystem::path& folder);

// The seconds of a report's file name, when it is one.
std::optional<std::uint64_t> report_seconds(std::string_view file_name);

// Deletes the oldest reports until at most `keep` remain (by seconds, then path). Failures are ignored.
void prune_crash_reports(const std::filesystem::path& folder, std::size_t keep = reports_kept);

// Writes the report under "crash-<seconds>.txt". When that file exists already (a second panic in
// the same second), the new report is appended after a blank line instead of replacing it.
bool write_crash_report(const std::filesystem::path& folder, std::uint64_t unix_seconds, const std::string& text);

}  // namespace halvex::crash
