// A CSV export's write: the window's thread prepares the whole text and the user picks the file;
// a worker of its own writes the bytes and answers once (app::CsvWriteResult), which the frame turns
// into a notice (app::poll_csv_write). The file is replaced through a temporary file beside it, so a
// failure part-way leaves what was there before.
#pragma once

#include <opc_ui/file_dialogs_csv.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/repaint.hpp>
#include <hvx_core/thread.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace opc_ui::csv {

inline constexpr std::string_view writer_thread = "opc-csv-write";

struct Job {
    hvx_core::Sender<app::CsvWriteResult> reply;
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
app::CsvWriteHandle start_built_export(std::filesystem::path path, BuildText build, std::uint64_t rows,
                                       hvx_core::RepaintHandle repaint,
                                       const hvx_core::DetachedSpawn& spawn = hvx_core::spawn_detached);

// Starts the write on a worker; the handle joins the plug-in's pending exports. When no worker can
// be started the handle is already closed, which reads as a writer that stopped.
app::CsvWriteHandle start_export(std::filesystem::path path, std::string bytes, std::uint64_t rows,
                                 hvx_core::RepaintHandle repaint,
                                 const hvx_core::DetachedSpawn& spawn = hvx_core::spawn_detached);

}  // namespace opc_ui::csv
