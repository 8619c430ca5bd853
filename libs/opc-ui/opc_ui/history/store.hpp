// Everything of the history pages that outlives one frame: each connection's form, the releases
// whose answers are still to be let go of, the CSV writes under way and the toasts for the shell.
#pragma once

#include <opc_ui/csv/export.hpp>
#include <opc_ui/history/form.hpp>

#include <halvex/plugin_ctx.hpp>

#include <opc_engine/ids.hpp>

#include <chrono>
#include <vector>

namespace opc_ui::history {

// A continuation point given back. Nobody waits for the answer; it is only let go of in the
// engine's store, so that answers nobody reads do not pile up there.
struct SentRelease {
    opc_engine::RequestId request;
    std::chrono::steady_clock::time_point sent_at;
};

struct HistoryStore {
    history::HistoryForms histories;
    std::vector<SentRelease> releases;
    std::vector<csv::CsvWriteHandle> csv_writes;      // in start order
    std::vector<halvex::request::ShowToast> notices;  // taken by the frame every frame
};

}  // namespace opc_ui::history
