// A file written off the window thread once its changes have settled (500 ms after the last change
// unless its owner says otherwise), by one short writer thread at a time, and once more at exit when
// a change is still pending.
// Dragging a panel's edge changes a setting on every frame; this writes it once, after the drag.
//
// The owner calls `changed` for every change and `poll` once per frame, both on its own thread; a
// write works on a snapshot taken when it starts, so it shares nothing with the owner. A change is
// never dropped: when the writer thread cannot be started, or its write fails, the change stays
// unsaved and goes with the next write or, at the latest, with the write at exit.
#pragma once

#include <hvx_core/result.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace hvx_core {

class DeferredWrite {
public:
    using Clock = std::chrono::steady_clock;
    // Starts `body` on a thread of its own; none when no thread could be started.
    using Spawn = std::function<std::optional<std::thread>(std::function<void()> body)>;
    // One write of a snapshot; its failure keeps the change unsaved.
    using Write = std::function<Status()>;

    static constexpr std::chrono::milliseconds delay{500};  // the settle delay unless the owner gives one
    static constexpr std::chrono::milliseconds busy_poll{20};

    // `settle`: how long after the latest change the write is due.
    explicit DeferredWrite(Spawn spawn, std::chrono::milliseconds settle = delay);
    // Forgets a running writer without waiting for it (see `detach`).
    ~DeferredWrite();
    DeferredWrite(const DeferredWrite&) = delete;
    DeferredWrite& operator=(const DeferredWrite&) = delete;

    void set_spawn(Spawn spawn) { spawn_ = std::move(spawn); }

    // A change at `now`; the write is due the settle delay after the latest one.
    void changed(Clock::time_point now) { dirty_since_ = now; }
    const std::optional<Clock::time_point>& dirty_since() const { return dirty_since_; }
    // A change that no write has stored yet (a failed start or a failed write).
    bool unsaved() const { return unsaved_; }
    bool running() const;
    // The last poll was due to start a writer and no thread could be started.
    bool start_failed() const { return start_failed_; }

    // Once per frame. Lets a finished writer go; starts a writer with `snapshot()`'s write when one
    // is due and none runs. Gives the delay after which the owner wants to poll again, if any: the
    // rest of the settle delay, or 20 ms while an earlier writer still runs.
    std::optional<Clock::duration> poll(Clock::time_point now, const std::function<Write()>& snapshot);

    // At exit: waits for a running writer, then runs `write` on the calling thread when a change is
    // pending. Without a write (nowhere to write to) the pending change is only forgotten.
    void finish(const Write& write);

    // Gives a running writer up; it ends on its own.
    void detach();

private:
    struct Job {
        std::thread thread;
        std::shared_ptr<std::atomic<int>> state;  // 0 running, 1 written, 2 failed
    };
    void reap(bool wait);

    Spawn spawn_;
    std::chrono::milliseconds settle_;
    std::optional<Clock::time_point> dirty_since_;
    bool unsaved_ = false;
    bool start_failed_ = false;
    std::optional<Job> job_;
};

// A spawner of threads named `name` (hvx_core::spawn_named); none when the system refuses a thread.
DeferredWrite::Spawn named_spawner(std::string name);

}  // namespace hvx_core
