// The connections export file's jobs: reading it on the dialog's "opc-job" thread and writing it.
// Its text and its reading are connections_file.hpp's.
#pragma once

#include <opc_ui/job/spawn.hpp>
#include <opc_ui/store/profile.hpp>
#include <opc_ui/transfer/connections_file.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/result.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace opc_ui::transfer {

using ConnectionsRead = hvx_core::Result<std::vector<store::Profile>>;

// The body of the dialog's "opc-job" thread: reads the file, sends the one result (dropped when the
// dialog is gone), then calls `wake` once, so that the frame it causes finds the result; both are
// let go before it returns. Changes nothing else.
void read_connections_job(const std::filesystem::path& path, hvx_core::Sender<ConnectionsRead> result,
                          std::function<void()> wake);

// Writing the file on an "opc-job" thread. The bytes are built on the window's thread
// (export_text); the job only touches the file system.
// The file goes through the safe write (a fresh temporary file beside it, flushed, then renamed), so
// a failed export never leaves a half-written file where a good one was. A path the user typed is
// never written over without asking: when something is there, the job answers Exists and writes
// nothing until the dialog asks again with `replace`.

struct ExportWrite {
    std::string bytes;  // the file's text as export_text built it
    std::string path;   // the trimmed path text
    // The user agreed to replace the file there (asked by the dialog, or the desktop file chooser
    // asked already).
    bool replace = false;
};

namespace outcome {
struct Written {
    friend bool operator==(const Written&, const Written&) = default;
};
// Something is at the path and `replace` was not given; nothing was written.
struct Exists {
    std::string path;
    friend bool operator==(const Exists&, const Exists&) = default;
};
// The operating system's text of the failed step; the file at the path is as it was.
struct Failed {
    std::string text;
    friend bool operator==(const Failed&, const Failed&) = default;
};
}  // namespace outcome
using WriteOutcome = std::variant<outcome::Written, outcome::Exists, outcome::Failed>;

// The job's work. A missing folder is an error, not something to create.
WriteOutcome write_export(const ExportWrite& input);

// The same on an "opc-job" thread; a thread that did not start closes the receiver at once, which
// the dialog reads as "The background work failed".
hvx_core::Receiver<WriteOutcome> start_export_write(const opc_ui::job::ThreadStarter& start, std::function<void()> wake,
                                                    ExportWrite input);

}  // namespace opc_ui::transfer
