/*
 * Reads the text of a values file back into rows. read_values() splits it into CSV records, takes
 * out a last line that was cut off, checks the header and hands each later record to
 * read_values_row(), which checks the fields from left to right and stops at the first bad one. A
 * cut end gives a warning beside the rows; a wrong header or field refuses the whole file with its
 * line number.
 */
#include <opc_engine/recording/values_file.hpp>

#include <opc_core/codec/text/datetime.hpp>
#include <opc_core/codec/text/status.hpp>

#include <hvx_core/csv_field.hpp>
#include <hvx_core/csv_records.hpp>

#include <fmt/format.h>

#include <array>
#include <limits>

namespace opc_engine::recording {
namespace {

namespace text = opc_core::codec::text;
using opc_core::recording::writer::ValuesRow;

// In the order read_values_row() indexes the fields; bad_field() takes the name from here.
constexpr std::array<std::string_view, 6> columns = {"time", "node", "value", "status", "source_timestamp",
                                                     "server_timestamp"};
using text::ticks_per_ms;
using text::unix_epoch_ms;

std::unexpected<std::string> bad_field(std::size_t line, std::size_t column, std::string_view problem) {
    return std::unexpected(fmt::format("line {}: `{}`: {}", line, columns[column], problem));
}

// Two layers: an unreadable text is the error, an empty field is a success that holds no time.
hvx_core::Result<std::optional<std::int64_t>> timestamp(std::string_view field, std::size_t line, std::size_t column) {
    if (field.empty()) return std::optional<std::int64_t>{};
    const auto ticks = text::parse_iso8601_utc(field);
    if (!ticks) return bad_field(line, column, "not an ISO 8601 UTC timestamp");
    return std::optional<std::int64_t>{*ticks};
}

}  // namespace

hvx_core::Result<ValuesRow> read_values_row(const hvx_core::CsvRecord& record, EmptyTime empty_time) {
    const auto& f = record.fields;
    if (f.size() != columns.size())
        return std::unexpected(fmt::format("line {}: {} fields instead of 6", record.line, f.size()));
    if (f[0].empty() && empty_time == EmptyTime::Refused) return bad_field(record.line, 0, "empty");
    ValuesRow row;
    auto time = timestamp(f[0], record.line, 0);
    if (!time) return std::unexpected(time.error());
    // Ticks become whole milliseconds since 1970, any finer part cut off: one and a half seconds
    // after the epoch gives 1500. An empty time, where the caller allows it, becomes the largest
    // value, so it is later than any real time.
    row.time_ms = *time ? **time / ticks_per_ms - unix_epoch_ms : std::numeric_limits<std::int64_t>::max();
    if (f[1].empty()) return bad_field(record.line, 1, "empty");
    row.node = hvx_core::unguard_text_field(f[1]);
    row.value = hvx_core::unguard_text_field(f[2]);
    const auto status = text::parse_status_code(f[3]);
    if (!status) return bad_field(record.line, 3, "not a status name or 0x code");
    row.status = *status;
    auto source = timestamp(f[4], record.line, 4);
    if (!source) return std::unexpected(source.error());
    row.source_timestamp = *source;
    auto server = timestamp(f[5], record.line, 5);
    if (!server) return std::unexpected(server.error());
    row.server_timestamp = *server;
    return row;
}

std::optional<std::string> drop_cut_record(hvx_core::CsvRecords& read) {
    if (!read.last_unterminated) return std::nullopt;
    // An end inside quotes gives only the warning and leaves the records as they are; any other
    // cut takes the last record out, so half a row is never parsed.
    if (read.ends_in_quotes) return fmt::format("line {}: the file ends inside a quoted field", read.cut_line);
    read.records.pop_back();
    return fmt::format("line {}: the file ends inside this line; it was cut off there and the lines before it are read",
                       read.cut_line);
}

std::string values_file_start() {
    // Appended: g++ 12 at -O3 reports std::string + '\n' as a copy out of the string's bounds (a
    // false positive of its std::string paths).
    std::string out(values_header);
    out += '\n';
    return out;
}

hvx_core::Result<ValuesFile> read_values(std::string_view file) {
    hvx_core::CsvRecords read = hvx_core::read_csv_records(file);
    ValuesFile out;
    out.warning = drop_cut_record(read);
    // The start includes the line feed, so a header that was itself cut off is refused here. Past
    // this test the header record is there, and size() - 1 below cannot wrap around.
    if (!file.starts_with(values_file_start()))
        return std::unexpected(fmt::format("line 1: the header is not `{}`", values_header));
    out.rows.reserve(read.records.size() - 1);
    // Record 0 is the header. One bad row ends the read, and the rows and warning gathered so far
    // are not returned.
    for (std::size_t i = 1; i < read.records.size(); ++i) {
        auto row = read_values_row(read.records[i]);
        if (!row) return std::unexpected(row.error());
        out.rows.push_back(std::move(*row));
    }
    return out;
}

}  // namespace opc_engine::recording
