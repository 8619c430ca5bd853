// Writing the connections export file "opc-ui-connections.json" on an "opc-job" thread. The bytes
// are built on the window's thread (store::export_text); the job only touches the file system.
// The file goes through the safe write (a fresh temporary file beside it, flushed, then renamed), so
// a failed export never leaves a half-written file where a good one was. A path the user typed is
// never written over without asking: when something is there, the job answers Exists and writes
// nothing until the dialog asks again with `replace`.
#pragma once

#include <opc_ui/jobs/spawn.hpp>

#include <hvx_core/channel.hpp>

#include <functional>
#include <string>
#include <variant>

namespace opc_ui::dialogs::transfer_file {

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
hvx_core::Receiver<WriteOutcome> start_export_write(const job::ThreadStarter& start, std::function<void()> wake,
                                                    ExportWrite input);

}  // namespace opc_ui::dialogs::transfer_file
