// The notice of a crash of an earlier run, shown once: the marker file "seen" in the crash folder
// holds the seconds of the newest report already announced.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace halvex::frame {

// The marker's text read as its seconds: the trimmed text must be an unsigned decimal that fits 64
// bits, with at most one leading "+"; anything else counts as 0.
std::uint64_t parse_seen(std::string_view text);

// The newest report whose seconds are greater than `seen` (the largest seconds; among equal seconds
// the greatest path); none when every report was seen.
std::optional<std::filesystem::path> newest_unseen(
    std::span<const std::pair<std::uint64_t, std::filesystem::path>> reports, std::uint64_t seen);

// Looks for an unseen report in `crash_folder` and, when there is one, rewrites the marker with the
// largest seconds found (a failed write is ignored: the notice is shown anyway). Gives the report.
std::optional<std::filesystem::path> take_unseen_crash(const std::filesystem::path& crash_folder);

}  // namespace halvex::frame
