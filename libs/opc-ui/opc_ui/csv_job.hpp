// A CSV export's write: the window's thread prepares the whole text and the user picks the file;
// a worker of its own writes the bytes and answers once, and the plug-in shows the answer as a
// notice on the next frame. The file is replaced through a temporary file beside it, so a failure
// part-way leaves what was there before.
#pragma once

#include <hvx_core/channel.hpp>
#include <hvx_core/repaint.hpp>
#include <hvx_core/thread.hpp>

#include <cstddef>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace opc_ui::csv {

inline constexpr std::string_view writer_thread = "opc-csv-write";

struct Written {
    std::filesystem::path path;
    std::size_t rows = 0;
};
struct Failed {
    std::string error;  // the system's text
};
using Outcome = std::variant<Written, Failed>;

struct Job {
    hvx_core::Sender<Outcome> reply;
    std::filesystem::path path;
    std::string bytes;  // the whole file
    hvx_core::RepaintHandle repaint;
    std::size_t rows = 0;  // reported back as given
};

// The worker's body: writes, sends the outcome (dropped when the plug-in has gone) and asks for a
// frame.
void write_file_job(Job job);

// Starts the write on a worker; the receiver joins the plug-in's pending exports. When no worker
// can be started the receiver is already closed, which reads as a writer that stopped.
hvx_core::Receiver<Outcome> start_export(std::filesystem::path path, std::string bytes, std::size_t rows,
                                         hvx_core::RepaintHandle repaint,
                                         const hvx_core::DetachedSpawn& spawn = hvx_core::spawn_detached);

struct Notice {
    std::string title;
    std::string text;
    bool failed = false;
};

// "Exported {file name}" / "{} rows"; "The CSV file was not written" with the error, or with "The
// writer stopped." when the worker ended without an answer.
Notice notice_of(const Outcome& outcome);
Notice stopped_notice();

// Once per frame: a notice for each finished export, in the order they were started; exports still
// running stay in the list.
std::vector<Notice> poll_exports(std::vector<hvx_core::Receiver<Outcome>>& pending);

}  // namespace opc_ui::csv
