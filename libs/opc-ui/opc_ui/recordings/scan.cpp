/*
 * Lists the recordings folder on its own thread and brings the result back to the window's state
 * over a channel. start_scan sends the thread a job holding the sender and keeps the receiver;
 * take_scan picks the list up later, and until then the previous list stays.
 */
#include <opc_ui/recordings/scan.hpp>

#include <hvx_core/job_reply.hpp>
#include <hvx_core/log.hpp>

namespace opc_ui::recordings {
namespace {

constexpr std::string_view log_target = "opc_ui::recordings";

}  // namespace

void scan_thread(ScanJob job) {
    (void)job.reply.send(opc_engine::recording::library::sorted_recordings(job.folder));
    // Asked for after the send, so the frame it brings finds the answer already in the channel.
    job.repaint.request();
}

Recordings make_recordings(const hvx_core::Result<std::filesystem::path>& folder, hvx_core::RepaintHandle repaint) {
    Recordings state;
    state.repaint = std::move(repaint);
    if (folder) state.folder = *folder;
    else HVX_WARN(log_target, "the recordings folder is refused; recordings are off in this run", {"error", folder.error()});
    return state;
}

void start_scan(Recordings& state, const hvx_core::DetachedSpawn& spawn) {
    if (!state.folder) return;
    auto [tx, rx] = hvx_core::channel<RecordingList>();
    ScanJob job{std::move(tx), *state.folder, state.repaint};
    auto started = spawn(std::string(scan_thread_name), [job = std::move(job)]() mutable { scan_thread(std::move(job)); });
    if (!started) {
        HVX_WARN(log_target, "the recordings could not be listed", {"error", started.error()});
        return;
    }
    // Reached only once the thread has started, so a failed start leaves the receiver of an
    // earlier scan in place.
    state.scan = std::move(rx);
}

bool take_scan(Recordings& state) {
    std::optional<RecordingList> list = hvx_core::take_reply(state.scan);
    if (!list) return false;
    state.list = std::move(*list);
    return true;
}

}  // namespace opc_ui::recordings
