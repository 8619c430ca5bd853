// The plug-in's CSV exports: the cells on the application's CSV field rules, the write on a worker of
// its own, and the notice that ends it.
#pragma once

#include <halvex/plugin_ctx.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/repaint.hpp>
#include <hvx_core/result.hpp>
#include <hvx_core/thread.hpp>

#include <opc_core/value.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::csv {

// The end of a CSV export: once the user has chosen the file, a writer thread writes the prepared
// text and sends one result; the frame polls it and turns it into a notice. This is the result the
// writer sends and the poll; the writer itself is the CSV write job.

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


// A CSV export's write: the window's thread prepares the whole text and the user picks the file;
// a worker of its own writes the bytes and answers once (CsvWriteResult), which the frame turns
// into a notice (poll_csv_write). The file is replaced through a temporary file beside it, so a
// failure part-way leaves what was there before.
inline constexpr std::string_view writer_thread = "opc-csv-write";

struct Job {
    hvx_core::Sender<CsvWriteResult> reply;
    std::filesystem::path path;
    std::string bytes;  // the whole file
    hvx_core::RepaintHandle repaint;
    std::uint64_t rows = 0;  // reported back as given
};

// The worker's body: writes, sends the result (dropped when the plug-in has gone) and asks for a
// frame.
void write_file_job(Job job);

// Makes the text on the worker too, then writes it as `start_export` does: a long export's text
// takes longer to build than a frame may.
using BuildText = std::function<std::string()>;
CsvWriteHandle start_built_export(std::filesystem::path path, BuildText build, std::uint64_t rows,
                                       hvx_core::RepaintHandle repaint,
                                       const hvx_core::DetachedSpawn& spawn = hvx_core::spawn_detached);

// Starts the write on a worker; the handle joins the plug-in's pending exports. When no worker can
// be started the handle is already closed, which reads as a writer that stopped.
CsvWriteHandle start_export(std::filesystem::path path, std::string bytes, std::uint64_t rows,
                                 hvx_core::RepaintHandle repaint,
                                 const hvx_core::DetachedSpawn& spawn = hvx_core::spawn_detached);

// The cells of the plug-in's CSV exports, on the application's CSV field rules (hvx_core/csv_field):
// a text a server supplied is guarded against formulas, then quoted where the line needs it; a
// cell the program made is only quoted. Numbers are exact: 64-bit integers never pass a double.

// A cell of text from outside the program (names, units, string values): neutralised, then quoted.
std::string text_cell(std::string_view text);

// A cell the program made itself (a number, a timestamp): quoted when it must be, never changed.
std::string plain_cell(std::string_view text);

// The exact decimal text of an integer scalar; for Float and Double the shortest text of the
// double without an exponent; none for every other kind and for NaN and the infinities.
std::optional<std::string> number_text(const opc_core::Variant& scalar);

}  // namespace opc_ui::csv
