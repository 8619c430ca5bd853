// values.csv of an OPC UA recording: a header line, then one line per recorded data change
// (time, node, value, status, source and server time stamps; see opc_core/recording/writer.hpp for
// how a line is written). The reader checks every line and refuses the file at the first line it
// cannot read; a last line that a kill cut off (no line feed after it, maybe inside a character or
// a quoted field) is left out with a warning, so a recording that ended that way still opens.
#pragma once

#include <opc_core/recording/writer.hpp>

#include <hvx_core/csv_records.hpp>
#include <hvx_core/result.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_engine::recording {

inline constexpr std::string_view values_file = "values.csv";
inline constexpr std::string_view values_header = "time,node,value,status,source_timestamp,server_timestamp";

struct ValuesFile {
    std::vector<opc_core::recording::writer::ValuesRow> rows;
    std::optional<std::string> warning;  // the cut-off last line
};

// The text of a new file: the header line and its line feed.
std::string values_file_start();

// An empty time column reads as the largest time, which is written as an empty column again.
hvx_core::Result<ValuesFile> read_values(std::string_view text);

// The warning for a last record that a kill cut off (no line feed after it), which it removes from
// `read`; nothing when the file ended whole.
std::optional<std::string> drop_cut_record(hvx_core::CsvRecords& read);

// What an empty time column (a time the writer could not write) means to a reader: the recorder's
// own check takes it as the largest time, which writes back as the same empty column; a reader of
// values for display refuses the row, which has no time to be shown at.
enum class EmptyTime : std::uint8_t { Largest, Refused };

// One data record of the file, or the text naming its line and what is wrong with it.
hvx_core::Result<opc_core::recording::writer::ValuesRow> read_values_row(const hvx_core::CsvRecord& record,
                                                                         EmptyTime empty_time = EmptyTime::Largest);

}  // namespace opc_engine::recording
