// The writer of "workspace.json": a save leaves the store's text behind (store.hpp), and the frame
// update hands it to a short "opc-workspace" thread after the frame's actions, one at a time; a
// save made while a write runs is written after it, and only the newest text is. A save is a
// user's action, not a drag, so the writer has no settle delay: the user's change is on disk as
// soon as the disk allows, and the saves of one frame (an import of many connections) still go as
// one write. A write that fails keeps the change unsaved: the next save, or the exit, writes it
// again. The exit writes what is still pending on the calling thread.
#pragma once

#include <opc_ui/store/store.hpp>

#include <hvx_core/deferred_write.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace opc_ui::store {

inline constexpr std::string_view writer_thread = "opc-workspace";
// The toast of a write that failed: this title, "<path>: <reason>" below it.
inline constexpr std::string_view not_saved_title = "Workspace not saved";

class Writer {
public:
    using Clock = hvx_core::DeferredWrite::Clock;

    explicit Writer(hvx_core::DeferredWrite::Spawn spawn = hvx_core::named_spawner(std::string(writer_thread)));

    struct Turn {
        std::optional<Clock::duration> again;  // when the frame is wanted again: a write still runs
        std::optional<std::string> failure;    // "<path>: <reason>" of a write that ended in this turn
    };
    // Once per frame, on the window's thread: takes the store's unwritten text, starts its write
    // when none runs, and gives the failure of a write that ended. A failure is given once: while
    // the writes keep failing nothing more is said, and the next write that succeeds ends that.
    Turn poll(Store& store, Clock::time_point now);

    // At exit: waits for a running write, then writes what is still unsaved on this thread.
    void finish(Store& store);

    // Nothing for a write to wait on: no text left to take, no write due or running, and every
    // ended write's outcome given. A failed change may still be unsaved, for the next write.
    bool idle(const Store& store) const;
    const hvx_core::DeferredWrite& writer() const { return writer_; }

private:
    struct Outcome {
        std::optional<std::string> failure;  // set by the write's thread before it ends
    };
    void take(Store& store, Clock::time_point now);
    hvx_core::DeferredWrite::Write write_of(std::shared_ptr<Outcome> outcome) const;
    // The outcome of the write last started once it has ended: its failure if it is the first of a
    // run of failures.
    std::optional<std::string> ended();

    hvx_core::DeferredWrite writer_;
    std::optional<std::filesystem::path> path_;
    std::string text_;                   // the newest text taken from the store
    std::shared_ptr<Outcome> outcome_;   // of the write last started, until its end is seen
    bool failing_ = false;               // the last write that ended failed and was reported
};

}  // namespace opc_ui::store
