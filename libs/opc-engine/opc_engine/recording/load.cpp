#include <opc_engine/recording/load.hpp>

#include <opc_engine/recording/activate_session_chunk.hpp>
#include <opc_engine/recording/values_file.hpp>
#include <opc_engine/recording/writer.hpp>

#include <opc_core/codec/text/datetime.hpp>
#include <opc_core/codec/text/status.hpp>
#include <opc_core/recording/pcapng.hpp>
#include <opc_core/value.hpp>

#include <hvx_core/csv_records.hpp>
#include <hvx_core/file_write.hpp>

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <span>
#include <tuple>

namespace opc_engine::recording::library {
namespace {

namespace fs = std::filesystem;
namespace text = opc_core::codec::text;
using opc_core::recording::writer::ValuesRow;

constexpr std::array<std::string_view, 10> numeric_types = {"Byte",  "SByte",  "Int16", "UInt16", "Int32",
                                                            "UInt32", "Int64", "UInt64", "Float",  "Double"};
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

bool numeric_type(const std::optional<std::string>& type) {
    return type && std::find(numeric_types.begin(), numeric_types.end(), *type) != numeric_types.end();
}

template <typename F>
std::optional<double> finite_number(std::string_view value) {
    F v{};
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    if (ec != std::errc{} || end != value.data() + value.size() || !std::isfinite(v)) return std::nullopt;
    return double(v);
}

std::optional<double> chart_value(const RecordedSeries& s, std::string_view value) {
    return s.data_type == "Float" ? finite_number<float>(value) : finite_number<double>(value);
}

std::int64_t point_time(const ValuesRow& row) {
    for (const auto& stamp : {row.server_timestamp, row.source_timestamp})
        if (stamp && *stamp != 0) return text::unix_ms_of_ticks(*stamp);
    return row.time_ms;
}

// A packet's place on the steady clock, the first packet's time at `base` (earlier ones there too);
// none when the distance does not fit the clock, as a capture from another machine may ask.
std::optional<std::chrono::steady_clock::time_point> steady_at(std::chrono::steady_clock::time_point base,
                                                               std::uint64_t first_us, std::uint64_t timestamp_us) {
    using Ticks = std::chrono::steady_clock::duration;
    using Rep = Ticks::rep;
    constexpr Rep per_us = std::chrono::duration_cast<Ticks>(std::chrono::microseconds(1)).count();
    const std::uint64_t after_us = timestamp_us > first_us ? timestamp_us - first_us : 0;
    Rep after = 0, at = 0;
    if (after_us > std::uint64_t(std::numeric_limits<Rep>::max()) ||
        __builtin_mul_overflow(Rep(after_us), per_us, &after) ||
        __builtin_add_overflow(base.time_since_epoch().count(), after, &at))
        return std::nullopt;
    return std::chrono::steady_clock::time_point(Ticks(at));
}

// Every warning counts; only the first few texts are kept.
struct Warnings {
    std::vector<std::string> texts;
    std::uint64_t count = 0;

    void add(std::string text) {
        ++count;
        if (texts.size() < kept_warnings) texts.push_back(std::move(text));
    }
    void add(Warnings&& later) {
        count += later.count;
        for (auto& text : later.texts)
            if (texts.size() < kept_warnings) texts.push_back(std::move(text));
    }
};

class Loader {
public:
    Loader(const fs::path& folder, const LoadLimits& limits) : folder_(folder), limits_(limits), index_(out_.series) {}

    RecordingResult<LoadedRecording> run() {
        auto summary = read_summary(folder_);
        if (!summary) return std::unexpected(std::move(summary.error()));
        out_.summary = std::move(*summary);
        series_from_manifest();
        if (auto failed = read_values_file()) return std::unexpected(std::move(*failed));
        if (auto failed = read_trace_file()) return std::unexpected(std::move(*failed));
        out_.warnings = std::move(warnings_.texts);
        out_.warning_count = warnings_.count;
        return std::move(out_);
    }

private:
    void warn(std::string text) { warnings_.add(std::move(text)); }

    // The file's path when it is there; when it is not, that is a warning.
    std::optional<fs::path> data_file(std::string_view name) {
        fs::path path = folder_ / name;
        std::error_code ec;
        if (fs::exists(fs::symlink_status(path, ec))) return path;
        warn(fmt::format("{} is missing", name));
        return std::nullopt;
    }

    std::string limit_warning(std::string_view name) const {
        return fmt::format("{} is larger than the {} bytes a recording may hold; only its first {} bytes are read",
                           name, limits_.max_file_bytes, limits_.max_file_bytes);
    }

    void series_from_manifest() {
        // The first values are charted at the start, which must be a date as every time of
        // values.csv is: a number far out would put the chart's points further apart than its
        // arithmetic can span.
        const std::int64_t started_ms = out_.summary.manifest.started_ms;
        const bool start_is_a_date = text::unix_ms_fields(started_ms).has_value();
        bool left_out = false;
        for (const auto& item : out_.summary.manifest.items) {
            auto& s = out_.series[index_.find_or_add(item.node)];
            s.name = item.name;
            s.unit = item.unit;
            s.data_type = item.data_type;
            s.numeric = numeric_type(item.data_type);
            if (!item.initial) continue;
            const std::uint32_t status = text::parse_status_code(item.initial->status).value_or(0);
            if (s.numeric && !opc_core::is_bad(status))
                if (const auto v = chart_value(s, item.initial->value)) {
                    if (start_is_a_date)
                        s.points.push_back({started_ms, *v});
                    else
                        left_out = true;
                }
            s.last_text = item.initial->value;
            s.last_status = status;
        }
        if (left_out)
            warn(fmt::format("{}: the start time {} is not a date from 1601 to 9999; the first values are not charted",
                             manifest_file, started_ms));
    }

    // Read as a stream: only the block at hand and the record in progress are held, so a file of
    // a million rows costs no more than its chart points.
    std::optional<RecordingError> read_values_file() {
        const auto path = data_file(values_file);
        if (!path) return std::nullopt;
        // The rows' warnings follow the one about the size limit, known only at the end.
        Warnings rows;
        std::swap(rows, warnings_);
        hvx_core::CsvRecordReader reader;
        bool header = true;
        const auto cut = hvx_core::read_file_blocks(*path, limits_.max_file_bytes, [&](std::string_view block) {
            reader.feed(block);
            for (auto& record : reader.records()) take_record(record, header);
        });
        std::swap(rows, warnings_);
        if (!cut) return RecordingError{*path, cut.error()};
        if (*cut) warn(limit_warning(values_file));
        warnings_.add(std::move(rows));
        hvx_core::CsvRecords end = reader.finish();
        const auto cut_record = drop_cut_record(end);
        for (auto& record : end.records) take_record(record, header);
        if (cut_record) warn(fmt::format("{}: {}", values_file, *cut_record));
        return std::nullopt;
    }

    void take_record(hvx_core::CsvRecord& record, bool& header) {
        if (record.fields.size() == 1 && record.fields[0].empty()) return;
        if (std::exchange(header, false)) return check_header(record);
        auto row = read_values_row(record, EmptyTime::Refused);
        if (!row) return warn(fmt::format("{}: {}", values_file, row.error()));
        add_row(std::move(*row));
    }

    void check_header(const hvx_core::CsvRecord& record) {
        std::string joined;
        for (std::size_t i = 0; i < record.fields.size(); ++i) joined += (i ? "," : "") + record.fields[i];
        std::string_view line = joined;
        if (line.starts_with(byte_order_mark)) line.remove_prefix(byte_order_mark.size());
        if (line != values_header)
            warn(fmt::format("{}: line {}: the header is not `{}`", values_file, record.line, values_header));
    }

    void add_row(ValuesRow&& row) {
        ++out_.value_rows;
        auto& s = out_.series[index_.find_or_add(row.node)];
        ++s.rows;
        if (!s.data_type && !row.value.empty()) s.numeric = finite_number<double>(row.value).has_value();
        if (s.numeric && !opc_core::is_bad(row.status))
            if (const auto v = chart_value(s, row.value)) s.points.push_back({point_time(row), *v});
        s.last_text = std::move(row.value);
        s.last_status = row.status;
    }

    std::optional<RecordingError> read_trace_file() {
        const auto path = data_file(trace_file);
        if (!path) return std::nullopt;
        auto file = hvx_core::read_file_prefix(*path, limits_.max_file_bytes);
        if (!file) return RecordingError{*path, file.error()};
        if (file->cut) warn(limit_warning(trace_file));
        const auto base = std::chrono::steady_clock::now();
        const auto& bytes = file->bytes;
        auto read = opc_core::recording::pcapng::read_capture(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        file->bytes = std::string();
        out_.chunks.reserve(read.chunks.size());
        const std::uint64_t first_us = read.chunks.empty() ? 0 : read.chunks.front().timestamp_us;
        for (auto& c : read.chunks) {
            const auto at = steady_at(base, first_us, c.timestamp_us);
            if (!at)
                warn(fmt::format("{}: a packet's time lies {} s after the first packet's, more than a recording can "
                                 "span; it keeps the previous packet's time",
                                 trace_file, (c.timestamp_us - first_us) / 1'000'000));
            ChunkRecord r = chunk_of(std::move(c), at.value_or(base));
            // The first packet always fits: only a later one can fall back on its predecessor.
            if (!at) std::tie(r.wall, r.monotonic) = std::tie(out_.chunks.back().wall, out_.chunks.back().monotonic);
            out_.chunks.push_back(std::move(r));
        }
        // Every skipped packet comes before the fault that ended the reading.
        for (const auto& why : read.skipped) warn(fmt::format("{}: a packet is skipped: {}", trace_file, why));
        if (read.fault) {
            using Kind = opc_core::recording::pcapng::ReadFault::Kind;
            warn(read.fault->kind == Kind::CutOff
                     ? fmt::format("{} ends inside a block at byte {}: the recording was cut off", trace_file,
                                   read.fault->block_at)
                     : fmt::format("{}: {}", trace_file, read.fault->text));
        }
        return std::nullopt;
    }

    static ChunkRecord chunk_of(opc_core::recording::pcapng::StoredChunk c, std::chrono::steady_clock::time_point at) {
        ChunkRecord r;
        r.direction = c.direction != 0 ? ua::wire::Direction::Received : ua::wire::Direction::Sent;
        r.secure_channel_id = c.secure_channel_id;
        r.token_id = c.token_id;
        r.sequence_number = c.sequence_number;
        r.request_id = c.request_id;
        r.wire_size = c.wire_size;
        r.wall = {std::int64_t(c.timestamp_us / 1'000'000), std::uint32_t(c.timestamp_us % 1'000'000 * 1000)};
        r.monotonic = at;
        r.bytes = std::move(c.bytes);
        r.redacted = is_activate_session_chunk(r.direction == ua::wire::Direction::Received, r.bytes);
        return r;
    }

    const fs::path& folder_;
    const LoadLimits& limits_;
    LoadedRecording out_;
    Warnings warnings_;
    SeriesIndex index_;
};

}  // namespace

std::size_t SeriesIndex::find_or_add(std::string_view node) {
    if (const auto found = positions_.find(node); found != positions_.end()) return found->second;
    positions_.emplace(std::string(node), series_.size());
    RecordedSeries s;
    s.node = node;
    s.name = node;
    series_.push_back(std::move(s));
    return series_.size() - 1;
}

RecordingResult<LoadedRecording> load_recording(const fs::path& folder, const LoadLimits& limits) {
    return Loader(folder, limits).run();
}

}  // namespace opc_engine::recording::library
