/*
 * Moves each recording through the registry's lists under one mutex: running_ until it is stopped
 * or replaced, stopping_ until its thread is joined. last_ keeps the latest status per connection
 * after the entry has left. At exit wait_for_recordings() empties both lists and joins or abandons
 * what it took.
 */
#include <opc_engine/recording/sink.hpp>

#include <hvx_core/log.hpp>

#include <thread>

namespace opc_engine::recording {
namespace {

constexpr const char* sink_log_target = "opc_engine::recording::sink";

void close_queue(RecordingEntry& entry) {
    if (entry.queue) entry.queue->close();
}

}  // namespace

bool Registry::add(ConnId conn, RecordingEntry entry) {
    std::lock_guard lock(mutex_);
    sweep_locked();
    if (const auto found = running_.find(conn); found != running_.end()) {
        // A recording that ended by itself still sits in running_ with its thread; it makes room
        // here and a later sweep joins it. An unfinished one refuses the new entry.
        if (!found->second.status->finished) return false;
        stopping_.push_back(std::move(found->second));
        running_.erase(found);
    }
    // Copied first, since the next line moves the entry away.
    last_[conn] = entry.status;
    running_.emplace(conn, std::move(entry));
    return true;
}

std::optional<Feed> Registry::feed(ConnId conn) const {
    std::lock_guard lock(mutex_);
    const auto found = running_.find(conn);
    if (found == running_.end() || found->second.status->finished) return std::nullopt;
    return Feed{found->second.queue, found->second.status};
}

std::shared_ptr<RecordingStatus> Registry::status(ConnId conn) const {
    std::lock_guard lock(mutex_);
    const auto found = last_.find(conn);
    return found == last_.end() ? nullptr : found->second;
}

bool Registry::stop(ConnId conn) {
    std::lock_guard lock(mutex_);
    sweep_locked();
    const auto found = running_.find(conn);
    if (found == running_.end()) return false;
    const bool was_running = !found->second.status->finished;
    close_queue(found->second);
    stopping_.push_back(std::move(found->second));
    running_.erase(found);
    return was_running;
}

void Registry::stop_all() {
    std::lock_guard lock(mutex_);
    for (auto& [conn, entry] : running_) {
        close_queue(entry);
        stopping_.push_back(std::move(entry));
    }
    running_.clear();
}

std::vector<RecordingEntry> Registry::take_all() {
    std::vector<RecordingEntry> all;
    {
        std::lock_guard lock(mutex_);
        for (auto& [conn, entry] : running_) all.push_back(std::move(entry));
        for (auto& entry : stopping_) all.push_back(std::move(entry));
        running_.clear();
        stopping_.clear();
    }
    for (auto& entry : all) close_queue(entry);
    return all;
}

// Callers hold mutex_, which is not recursive, so this takes no lock. Only threads that have
// already ended are joined, so add() and stop() do not wait for a busy recorder.
void Registry::sweep_locked() {
    std::erase_if(stopping_, [](RecordingEntry& entry) {
        if (!entry.thread.finished()) return false;
        entry.thread.join_for(std::chrono::milliseconds(0));
        return true;
    });
}

WaitClock WaitClock::system() {
    return {[] { return std::chrono::steady_clock::now(); }, [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }};
}

std::size_t wait_for_recordings(Registry& registry, const WaitClock& clock) {
    std::vector<RecordingEntry> entries = registry.take_all();
    if (entries.empty()) return 0;
    // One deadline for all: if the first recorder takes 400 ms, the second has 100 ms left. Past
    // it an entry is still tested once, so a recorder that has ended by then is joined.
    const auto deadline = clock.now() + exit_budget;
    std::size_t left = 0;
    for (auto& entry : entries) {
        while (!entry.thread.finished() && clock.now() < deadline) clock.sleep(exit_poll);
        if (entry.thread.finished()) {
            entry.thread.join_for(std::chrono::milliseconds(0));
            continue;
        }
        // Silenced before the detach, so the thread left running no longer logs through warn()
        // during the exit; the warning below comes from the waiting thread.
        entry.status->abandon();
        HVX_WARN(sink_log_target, "a recording did not finish saving in time; leaving it to finish alone");
        entry.thread.detach();
        ++left;
    }
    return left;
}

}  // namespace opc_engine::recording
