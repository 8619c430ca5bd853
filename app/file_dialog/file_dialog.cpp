/*
 * Runs each file dialog on a thread of its own and delivers the answer through a channel. spawn()
 * checks the request, registers the dialog in a shared list and starts the thread; run() gets the
 * path there, sends the answer and asks for a repaint. The list, guarded by its mutex, is what
 * lets shutdown() stop and join dialogs that are still open.
 */
#include "file_dialog.hpp"

#include "pick_path.hpp"

#include <hvx_core/log.hpp>
#include <hvx_core/worker_thread.hpp>

#include <tessel_ui/context.hpp>

#include <fmt/format.h>

#include <atomic>
#include <list>
#include <mutex>
#include <system_error>

namespace halvex::file_dialog {
namespace {

struct LiveDialog {
    std::stop_source stop;
    hvx_core::WorkerThread thread;
};

// Dialog threads still owned, so that an exit can close and join them.
struct Dialogs {
    std::mutex mutex;
    std::list<LiveDialog> live;
    std::atomic<std::size_t> started{0};

    // The caller must hold `mutex`. spawn() calls this, so ended threads are cleared away when the
    // next dialog starts.
    void reap_finished_locked() {
        for (auto it = live.begin(); it != live.end();) {
            if (it->thread.finished()) {
                it->thread.join_for(std::chrono::milliseconds(0));
                it = live.erase(it);
            } else {
                ++it;
            }
        }
    }
};

Dialogs& dialogs() {
    static Dialogs value;
    return value;
}

// The answer is in the channel before the receiver is returned, so a caller handles this case like
// any other dialog.
hvx_core::Receiver<Answer> answered(Answer answer) {
    auto [tx, rx] = hvx_core::channel<Answer>();
    tx.send(std::move(answer));
    // `rx` is a structured binding, which a plain return would copy rather than move.
    return std::move(rx);
}

}  // namespace

bool display_present(const hvx_core::EnvLookup& env) { return env("DISPLAY") || env("WAYLAND_DISPLAY"); }

bool session_bus_present(const hvx_core::EnvLookup& env) { return hvx_core::session_bus_address(env).has_value(); }

hvx_core::Receiver<Answer> spawn(tessel_ui::Context& ctx, DialogRequest request) {
    return spawn(ctx.repaint_handle(), std::move(request));
}

hvx_core::Receiver<Answer> spawn(const hvx_core::RepaintHandle& repaint, DialogRequest request,
                                 const hvx_core::EnvLookup& env, std::shared_ptr<files::PathPrompts> prompts) {
    // Answers at once, without a thread, only when there is neither a display nor a session bus
    // and no prompt to wait for.
    if (!display_present(env) && !session_bus_present(env) && !files::waits_for_prompt(request, prompts.get()))
        return answered(files::without_portal(request, no_portal, nullptr));

    if (request.start_folder) {
        std::error_code ec;
        // The overload with `ec` does not throw: a folder that cannot be examined is dropped just
        // like one that does not exist.
        if (!std::filesystem::is_directory(*request.start_folder, ec)) request.start_folder.reset();
    }

    auto [tx, rx] = hvx_core::channel<Answer>();
    auto& all = dialogs();
    std::lock_guard lock(all.mutex);
    all.reap_finished_locked();
    // The entry has to exist before the thread, which takes its stop token from it.
    LiveDialog& dialog = all.live.emplace_back();
    try {
        // The thread owns all it uses, including a share of `prompts`, since run() gets only a
        // bare pointer. `tx` is copied, not moved, so that the handler below can still send the
        // error.
        dialog.thread = hvx_core::WorkerThread(
            "hvx-file-dialog",
            [request = std::move(request), tx, repaint, token = dialog.stop.get_token(), env, prompts = std::move(prompts)] {
                run(request, tx, repaint, token, env, prompts.get());
            });
    } catch (const std::system_error& e) {
        // The lock is still held, so the last entry is the one just added, and it has no thread.
        all.live.pop_back();
        tx.send(hvx_core::fail(e.what()));
        return std::move(rx);
    }
    all.started.fetch_add(1);
    return std::move(rx);
}

void run(DialogRequest request, hvx_core::Sender<Answer> answer, hvx_core::RepaintHandle repaint,
         std::stop_token stop, const hvx_core::EnvLookup& env, files::PathPrompts* prompts) {
    PathRequest path_request{std::move(request), false};
    // `request` has been moved from, so the name is read from its new place. A request with a file
    // name is one to save.
    path_request.save = path_request.dialog.file_name.has_value();
    Answer picked = pick_path(path_request, stop, env);
    // Only the "no portal" error leads to the other way of asking; other errors, and a cancelled
    // dialog, go to the caller unchanged.
    if (!picked && files::is_no_portal(picked.error()))
        picked = files::without_portal(path_request.dialog, std::move(picked.error()), prompts, stop);
    answer.send(std::move(picked));
    // Comes after the send, so that the frame it causes finds the answer waiting.
    repaint.request();
}

bool shutdown(std::chrono::milliseconds bound) {
    std::list<LiveDialog> live;
    {
        auto& all = dialogs();
        std::lock_guard lock(all.mutex);
        // Taking the list over lets the waiting below happen without the lock.
        live.swap(all.live);
    }
    // Every dialog is told to stop before the first wait, so they close side by side.
    for (auto& dialog : live) dialog.stop.request_stop();
    // One deadline for all: with a bound of 500 ms, a first dialog that takes 300 leaves 200 for
    // the rest. Once it has passed, the remaining ones get a wait of zero.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    bool all_ended = true;
    for (auto& dialog : live) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (dialog.thread.join_for(std::max(left, std::chrono::milliseconds(0)))) continue;
        all_ended = false;
        // A detached thread may run on after its list entry is gone, which works because it holds
        // its own copies.
        dialog.thread.detach();
    }
    if (!all_ended) HVX_WARN("halvex::file_dialog", "a file dialog did not close at exit");
    return all_ended;
}

std::size_t dialogs_started() { return dialogs().started.load(); }

}  // namespace halvex::file_dialog
