// The recordings folder as the recordings page and the live summary list it: each recording is the
// readings table "{stem}-readings.csv" and/or the frame log "{stem}-frames.txt" the engine's recorder
// wrote with one stem, attributed to the connection whose id begins the stem. The scan only reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace mb_ui::recordings {

// A file's modification time: seconds since 1970 UTC and nanoseconds below 1e9.
struct FileTime {
    std::int64_t seconds = 0;
    std::uint32_t nanos = 0;
    friend auto operator<=>(const FileTime&, const FileTime&) = default;
};

struct RecordingFile {
    std::filesystem::path path;
    std::optional<FileTime> modified;
    std::uint64_t size = 0;
    std::uint64_t lines = 0;
    friend bool operator==(const RecordingFile&, const RecordingFile&) = default;
};

struct RecordingEntry {
    std::optional<std::int64_t> started;  // the stem's time stamp as local wall-clock seconds
    std::string stem;
    std::optional<std::string> connection;
    std::optional<RecordingFile> readings;
    std::optional<RecordingFile> frames;
    friend bool operator==(const RecordingEntry&, const RecordingEntry&) = default;
};

// What the scan keeps in the recordings page's state.
struct RecordingsList {
    using CacheKey = std::tuple<std::string, std::uint64_t, std::optional<FileTime>>;
    std::vector<RecordingEntry> entries;
    std::optional<std::string> error;              // why the folder could not be read
    std::map<CacheKey, std::uint64_t> line_cache;  // counts by path, size and modification time
    std::size_t selected = 0;
    bool scanned = false;
};

// Lines of the file: its "\n" bytes, plus one when the last byte is not "\n"; 0 when it cannot be opened.
std::uint64_t count_lines(const std::filesystem::path& file);

// Refills `list` from `folder` and its direct subfolders, attributing stems to `ids`; newest first.
// Returns the number of entries.
std::size_t scan(RecordingsList& list, const std::filesystem::path& folder, const std::vector<std::string>& ids);

// The id among `ids` that the stem begins with ("{id}-..." or "{id}_..." or the id alone); the
// longest wins, the later on a tie.
std::optional<std::string> connection_of(const std::string& stem, const std::vector<std::string>& ids);
// The "%Y%m%d-%H%M%S" stamp that ends the stem, or that a "-2", "-3", … of a taken stem follows,
// as seconds of that calendar time read as UTC.
std::optional<std::int64_t> started_of(const std::string& stem);

// "Mar 7, 09:05" from the stem's time, else from the earlier file time in the local zone.
std::optional<std::string> format_started(const RecordingEntry& entry);

// "12 reads · 1.5 KB" or "40 frame lines · 999 B".
std::string recording_detail(const RecordingEntry& entry);

// The body of the recordings-scan thread: scans with a fresh state, hands over the entries and why
// the folder itself could not be read (none when it could), then asks for a repaint.
void scan_recordings_worker(std::filesystem::path folder, std::vector<std::string> ids,
                            std::function<void(std::vector<RecordingEntry>, std::optional<std::string>)> reply,
                            std::function<void()> repaint);

}  // namespace mb_ui::recordings
