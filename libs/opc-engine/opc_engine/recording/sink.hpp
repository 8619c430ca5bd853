// The engine's running recordings, one per connection at most, and how they end when the engine
// goes: every recorder is told to finish and all of them together get 500 ms. A recorder still
// busy then (a disk that does not answer) is abandoned: it says nothing more and is left to end
// its files alone, touching only what it owns, so that the exit neither waits for it nor tears
// anything out from under it.
#pragma once

#include <opc_engine/ids.hpp>
#include <opc_engine/recording/recorder_feed.hpp>

#include <hvx_core/worker_thread.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace opc_engine::recording {

// One running recording: the sending side of its queue, its status and its thread.
struct RecordingEntry {
    std::shared_ptr<RecorderQueue> queue;
    std::shared_ptr<RecordingStatus> status;
    hvx_core::WorkerThread thread;
};

// What a sender needs to offer to a recording.
struct Feed {
    std::shared_ptr<RecorderQueue> queue;
    std::shared_ptr<RecordingStatus> status;
};

class Registry {
public:
    // False when the connection has a recording that has not finished yet.
    bool add(ConnId conn, RecordingEntry entry);
    // The feed of the connection's running recording; none when it has none or it ended by itself.
    std::optional<Feed> feed(ConnId conn) const;
    // The status of the connection's recording, running or ended; none when it never had one.
    std::shared_ptr<RecordingStatus> status(ConnId conn) const;
    // Closes the recording's queue, which makes the recorder finish; its thread stays in the
    // registry until it has ended. False when the connection had no running recording.
    bool stop(ConnId conn);
    // stop() for every connection: each recorder starts finishing its files and no feed is given
    // out any more; the threads stay until take_all.
    void stop_all();
    // Every entry, each queue closed; the registry is empty after.
    std::vector<RecordingEntry> take_all();

private:
    void sweep_locked();

    mutable std::mutex mutex_;
    std::unordered_map<ConnId, RecordingEntry> running_;
    std::vector<RecordingEntry> stopping_;  // stopped, their threads not yet joined
    std::unordered_map<ConnId, std::shared_ptr<RecordingStatus>> last_;
};

inline constexpr std::chrono::milliseconds exit_budget{500};
inline constexpr std::chrono::milliseconds exit_poll{5};

// The clock the exit wait reads and sleeps on; tests hand in one they move.
struct WaitClock {
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<void(std::chrono::milliseconds)> sleep;
    static WaitClock system();
};

// Closes every recording and waits for the recorders, 500 ms in total: a finished one is joined,
// one still running at the deadline is abandoned with the warning "a recording did not finish
// saving in time; leaving it to finish alone" and its thread detached. Returns the number left.
std::size_t wait_for_recordings(Registry& registry, const WaitClock& clock = WaitClock::system());

}  // namespace opc_engine::recording
