// Reading recording folders back for the recordings view: a summary per folder of the recordings
// directory, and one recording opened whole (packets, events, one value series per topic and
// metric). Made to show as much of a damaged or unfinished recording as it can: only the manifest
// can make a folder unusable; every problem of the data files is a warning, and reading goes on.
#pragma once

#include <mqtt_engine/conn_state.hpp>
#include <mqtt_engine/recording/manifest.hpp>
#include <mqtt_engine/recording/pcapng.hpp>
#include <mqtt_engine/recording/rows.hpp>

#include <hvx_core/result.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mqtt_engine::recording {

inline constexpr std::size_t max_loaded_packets = 200'000;
inline constexpr std::size_t max_series_samples = 100'000;
inline constexpr std::size_t max_warning_texts = 5;

struct RecordingSummary {
    Manifest manifest;
    std::filesystem::path folder;
    std::uint64_t size = 0;  // the three data files
};

struct ValueSeries {
    std::string topic;
    std::string metric;
    std::string value_type;
    std::uint64_t rows = 0;
    std::string last_value;
    std::optional<double> min, max;
    std::vector<std::pair<std::int64_t, double>> samples;  // by time, at most `max_series_samples`
};

struct LoadedRecording {
    RecordingSummary summary;
    std::vector<PacketRecord> packets;  // seq is the position, from 1
    std::vector<ValueSeries> series;    // in order of first appearance
    std::vector<EventRow> events;       // `packet` is the seq of the loaded packet it names
    std::vector<std::string> warnings;  // the first `max_warning_texts`
    std::uint64_t problems = 0;
    std::uint64_t value_rows = 0;
};

struct CsvText {
    std::vector<std::vector<std::string>> rows;
    bool ends_in_quotes = false;
};

CsvText parse_csv(std::string_view text);

// The manifest ("{path}: {error}" when it is missing, broken or of another version) and data sizes.
hvx_core::Result<RecordingSummary> read_summary(const std::filesystem::path& folder);
// The folders of `dir` with a usable manifest, newest first; links are not followed.
std::vector<RecordingSummary> list_recordings(const std::filesystem::path& dir);
// Fails only as `read_summary` does.
hvx_core::Result<LoadedRecording> recordings_library(const std::filesystem::path& folder);

// The three data files as read (or the read error); `recordings_library` without the file system.
struct RecordingFiles {
    hvx_core::Result<std::string> events, packets, values;
};
LoadedRecording load_recording(RecordingSummary summary, const RecordingFiles& files);

}  // namespace mqtt_engine::recording
