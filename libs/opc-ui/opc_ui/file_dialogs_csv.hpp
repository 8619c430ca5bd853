// The end of a CSV export: once the user has chosen the file, a writer thread writes the prepared
// text and sends one result; the frame polls it and turns it into a notice. This is the result the
// writer sends and the poll; the writer itself is the CSV write job.
#pragma once

#include <halvex/plugin_ctx.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/result.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace opc_ui::app {

// What the writer reports: the file written and the row count it was given, or the system's error
// text.
struct CsvWritten {
    std::filesystem::path path;
    std::uint64_t rows = 0;
};
using CsvWriteResult = hvx_core::Result<CsvWritten>;
using CsvWriteHandle = hvx_core::Receiver<CsvWriteResult>;

// The path a CSV export writes to: the chosen one when its file name has an extension (a dot after
// its first character: "report.txt" stays), else with ".csv" added ("report", ".hidden", a name of
// dots only), as the first free name of `completed_path`. A path that ends in a folder separator is
// left as it is.
std::filesystem::path with_csv_extension(std::filesystem::path chosen);

// "Exported <name>": the path's last component when it is an ordinary name, else the whole path,
// bytes that are not UTF-8 shown as U+FFFD.
std::string exported_title(const std::filesystem::path& path);

// Never waits. True while the writer has not answered (the caller keeps the handle); otherwise
// appends one notice ("Exported <name>" / "<n> rows", or "The CSV file was not written" with the
// error, or "The writer stopped." when the writer ended without a result) and answers false.
bool poll_csv_write(std::vector<halvex::request::ShowToast>& notices, CsvWriteHandle& pending);

}  // namespace opc_ui::app
