/*
 * Folds a burst of changes into one write: poll waits out the settle delay, then hands a snapshot
 * to a thread, and reap later joins it and records a failure in unsaved_. The writer shares only
 * an atomic state with the object, so the other fields rely on a single calling thread. finish
 * writes what is left on that thread.
 */
#include <hvx_core/deferred_write.hpp>

#include <hvx_core/thread.hpp>

#include <system_error>

namespace hvx_core {

namespace {

constexpr int running_state = 0;
constexpr int written_state = 1;
constexpr int failed_state = 2;

}  // namespace

DeferredWrite::DeferredWrite(Spawn spawn, std::chrono::milliseconds settle) : spawn_(std::move(spawn)), settle_(settle) {}

DeferredWrite::~DeferredWrite() { detach(); }

bool DeferredWrite::running() const { return job_ && job_->state->load() == running_state; }

void DeferredWrite::reap(bool wait) {
    if (!job_) return;
    if (!wait && job_->state->load() == running_state) return;
    if (job_->thread.joinable()) job_->thread.join();
    if (job_->state->load() == failed_state) unsaved_ = true;
    job_.reset();
}

std::optional<DeferredWrite::Clock::duration> DeferredWrite::poll(Clock::time_point now,
                                                                   const std::function<Write()>& snapshot) {
    start_failed_ = false;
    reap(false);
    // An unsaved change alone starts nothing here; it waits for the next change or finish.
    if (!dirty_since_) return std::nullopt;
    const Clock::time_point due = *dirty_since_ + settle_;
    // With a 500 ms settle, a change at 0 polled at 480 gives 20 ms.
    if (now < due) return due - now;
    // dirty_since_ stays set, so this change gets its write once the earlier writer is reaped.
    if (job_) return Clock::duration(busy_poll);

    dirty_since_.reset();
    auto state = std::make_shared<std::atomic<int>>(running_state);
    // The thread co-owns the state, so a detached writer can still store its result after this
    // object is gone.
    std::optional<std::thread> thread = spawn_([state, write = snapshot()] {
        state->store(write() ? written_state : failed_state);
    });
    if (!thread) {
        // The snapshot is dropped, but the change is not: it goes with the next write or at exit.
        unsaved_ = true;
        start_failed_ = true;
        return std::nullopt;
    }
    // The snapshot holds everything changed so far, so an earlier unsaved change goes with it.
    unsaved_ = false;
    job_ = Job{std::move(*thread), std::move(state)};
    return std::nullopt;
}

void DeferredWrite::finish(const Write& write) {
    // Joining comes first because a failed writer sets unsaved_, which pending reads.
    reap(true);
    const bool pending = dirty_since_.has_value() || unsaved_;
    dirty_since_.reset();
    if (!pending || !write) return;
    unsaved_ = !write().has_value();
}

void DeferredWrite::detach() {
    // Destroying a joinable std::thread would terminate the program.
    if (job_ && job_->thread.joinable()) job_->thread.detach();
    job_.reset();
}

DeferredWrite::Spawn named_spawner(std::string name) {
    return [name = std::move(name)](std::function<void()> body) -> std::optional<std::thread> {
        try {
            return spawn_named(name, std::move(body));
        } catch (const std::system_error&) {
            return std::nullopt;
        }
    };
}

}  // namespace hvx_core
