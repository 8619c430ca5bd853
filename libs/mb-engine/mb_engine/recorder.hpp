// The recorder of one connection's readings and frames, as the shared state's slot holds it.
#pragma once

#include <mb_engine/frame_record.hpp>
#include <mb_engine/model.hpp>
#include <mb_engine/shared.hpp>

#include <hvx_core/result.hpp>

#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mb_core {
struct Register;
}

namespace mb_engine::recorder {

class Recorder {
public:
    virtual ~Recorder() = default;

    virtual const std::string& connection_id() const = 0;
    // The status the shared state shows: id, folder, start time and both counters.
    virtual model::RecordingStatus status() const = 0;
    // The first error met while writing, if any.
    virtual std::optional<std::string> write_error() const = 0;
    // One row of the readings file; nothing once a write has failed.
    virtual void write_reading(const mb_core::Register&, std::uint8_t, std::span<const std::uint16_t>,
                               std::string_view, std::uint64_t) {}
    // The two frame-log lines of a record; nothing once a write has failed.
    virtual void write_frame(const FrameRecord&) {}
    // Writes out whatever the buffers hold, so that a crash loses at most the time since the last
    // call; a failure becomes the write error.
    virtual void flush() {}
    // Flushes the readings file, then (when that worked) the frames file, and closes both;
    // the first flush error.
    virtual hvx_core::Status finish() = 0;
};

// The two clocks a recording reads as it writes each line: the engine's and the system clock.
struct Clocks {
    std::function<std::uint64_t()> engine_now_us = shared::engine_now_us;
    std::function<std::chrono::system_clock::time_point()> wall_now = [] { return std::chrono::system_clock::now(); };
};

// Starts recording connection `id` into `folder` at engine time `now_us`: two new files,
// "{stem}-readings.csv" and "{stem}-frames.txt", owner-only (0600), in `folder`, whose missing
// folders are made owner-only (0700) whatever the umask. Files of an earlier recording are never
// opened again: when the names are taken the stem gets "-2", "-3" and so on.
// `wall` is the system clock's time now; the local form of it names the files.
// Each line's time is the wall time of its engine time by `clocks` read as the line is written,
// so that a sleep or a step of the wall clock since the start does not shift it.
hvx_core::Result<std::unique_ptr<Recorder>> start(const std::string& id, const std::filesystem::path& folder,
                                                  std::uint64_t now_us,
                                                  std::chrono::system_clock::time_point wall = std::chrono::system_clock::now(),
                                                  Clocks clocks = {});

// Runs `write` on the running recorder under the slot's mutex when it records connection `id`
// (compared byte for byte); false when none does. A write that fails ends the recording.
template <class Write>
bool with_recorder(shared::Shared& state, std::string_view id, Write&& write) {
    bool failed = false;
    {
        std::lock_guard lock(state.recorder_mutex);
        if (!state.recorder || state.recorder->connection_id() != id) return false;
        write(*state.recorder);
        failed = state.recorder->write_error().has_value();
    }
    if (failed) state.end_failed_recording();
    return true;
}

// Forever, every `every`: writes out the running recorder's buffers; a failed write-out ends the
// recording. Ends when cancelled.
asio::awaitable<void> flush_loop(std::shared_ptr<shared::Shared> state, std::chrono::milliseconds every);

}  // namespace mb_engine::recorder
