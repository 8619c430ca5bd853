// The one object the engine and the Modbus plug-in share. The engine thread writes it (the command
// loop, the connection tasks, the simulators' publishers, the recorder); the UI thread only reads it
// under the read lock, copies what it needs and lets go. Every write raises the change notice, which
// the engine's wake-up task turns into at most one repaint request per 16 ms.
#pragma once

#include <mb_engine/model.hpp>

#include <hvx_core/change_notice.hpp>
#include <hvx_core/text_map.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mb_engine::recorder {
class Recorder;
}

namespace mb_engine::shared {

using Clock = std::chrono::steady_clock;

// The engine epoch: one monotonic instant per process, taken on first use.
Clock::time_point engine_epoch();
// Microseconds from the epoch to `at`; 0 for an instant before it.
std::uint64_t engine_time_us(Clock::time_point at);
std::uint64_t engine_now_us();

struct EngineState {
    std::vector<model::ConnectionModel> connections;  // in the order the connections were first added
    std::vector<model::SimStatus> simulators;
    std::vector<model::Notice> notices;
    std::optional<model::ScanState> scan;
    std::optional<model::RecordingStatus> recording;
    std::optional<std::string> recording_note;  // the last recording failure
    std::string recording_note_connection;      // the connection that failure was about
    // Counts the failures noted: a failure whose text is the last one's is told again all the same.
    std::uint64_t recording_notes = 0;
    std::uint64_t version = 0;
    std::uint64_t changed_at_us = 0;

    // The connection of `id`, the first in the list. The writer's look-up goes through an index
    // of positions, checked on every use and rebuilt when the list moved under it, so the many
    // publishes of many connections skip the scan.
    model::ConnectionModel* connection(std::string_view id);
    const model::ConnectionModel* connection(std::string_view id) const;

private:
    hvx_core::TextMap<std::size_t> positions_;
};

class Shared {
public:
    Shared();
    ~Shared();
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    hvx_core::ChangeNotice changed;
    const Clock::time_point epoch;

    // The write rule: take the write lock, change, count the version, stamp the time, release,
    // notify. A change that finds nothing to change still counts and notifies.
    template <class F>
    void publish(F&& change) {
        {
            std::unique_lock lock(lock_);
            change(state_);
            ++state_.version;
            state_.changed_at_us = engine_now_us();
        }
        changed.notify();
    }

    // Runs `look` under the read lock. Readers never write and keep the lock briefly.
    template <class F>
    decltype(auto) read(F&& look) const {
        std::shared_lock lock(lock_);
        return look(static_cast<const EngineState&>(state_));
    }

    EngineState snapshot() const {
        return read([](const EngineState& s) { return s; });
    }

    // The running recorder's slot. Never held together with the state lock.
    std::mutex recorder_mutex;
    std::unique_ptr<recorder::Recorder> recorder;

    // Takes the recorder out of its slot, finishes its files and publishes the end: `recording`
    // absent and `recording_note` "recording: {}" with the recorder's write error, else with the
    // error of the final flush, else absent. Nothing happens (no publish) when no recorder runs.
    void stop_recording();
    // The same end for a recorder that met a write error, as soon as it met it, so that the
    // failure is told while the user still waits for the recording; nothing when the running
    // recorder (if any) writes fine. Called without the slot's mutex.
    void end_failed_recording();

private:
    void finish_recording(std::unique_ptr<recorder::Recorder> taken);

    mutable std::shared_mutex lock_;
    EngineState state_;
};

// Sets the recording note to `text`, a failure of recording connection `id`, and counts it.
void note_recording_failure(EngineState& s, std::string_view id, std::string text);

// Publishes connection `id`'s new state; a missing id drops the state but still counts a change.
void set_connection_state(Shared& shared, std::string_view id, conn::ConnState state);

}  // namespace mb_engine::shared
