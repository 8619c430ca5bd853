// A recording folder read back for the recordings page: the manifest, one series per recorded
// node with its chart points, the captured chunks, and the warnings about what could not be read.
// Damage in values.csv or trace.pcapng never stops a load; only a manifest that cannot be used, or
// a data file that is there but cannot be read, does. Both data files are read as streams up to a
// size limit, since a recording may come from another machine: past it the load keeps what it read
// and says so.
#pragma once

#include <opc_engine/recording/chunk_record.hpp>
#include <opc_engine/recording/library.hpp>
#include <opc_engine/recording/limits.hpp>

#include <hvx_core/text_map.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace opc_engine::recording::library {

struct ChartPoint {
    std::int64_t time_ms = 0;  // since 1970-01-01 UTC
    double value = 0;
    friend bool operator==(const ChartPoint&, const ChartPoint&) = default;
};

struct RecordedSeries {
    std::string node;  // the NodeId text of the manifest item or of values.csv
    std::string name;  // the item's name, else the node text
    std::string unit;
    std::optional<std::string> data_type;
    bool numeric = false;  // charted
    std::vector<ChartPoint> points;
    std::string last_text;
    std::uint32_t last_status = 0;
    std::uint64_t rows = 0;
};

inline constexpr std::size_t kept_warnings = 5;

struct LoadedRecording {
    RecordingSummary summary;
    std::vector<RecordedSeries> series;  // the manifest's items first, then nodes only values.csv names
    std::vector<ChunkRecord> chunks;     // in file order
    std::vector<std::string> warnings;   // the first few
    std::uint64_t warning_count = 0;     // all of them
    std::uint64_t value_rows = 0;        // rows of values.csv read without error
};

struct LoadLimits {
    std::uint64_t max_file_bytes = default_max_recording_bytes;  // each of values.csv and trace.pcapng
};

RecordingResult<LoadedRecording> load_recording(const std::filesystem::path& folder, const LoadLimits& limits = {});

// The series of `node` (exact text), appended with the node as its name when it is new.
class SeriesIndex {
public:
    explicit SeriesIndex(std::vector<RecordedSeries>& series) : series_(series) {}
    std::size_t find_or_add(std::string_view node);

private:
    std::vector<RecordedSeries>& series_;
    hvx_core::TextMap<std::size_t> positions_;
};

}  // namespace opc_engine::recording::library
