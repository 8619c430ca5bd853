// Writes "settings.json" off the window thread: 500 ms after the last change, on one short thread
// named "hvx-settings" at a time, and once more at exit when a change is still pending.
//
// A change is never dropped: when the writer thread cannot be started, or its write fails, the
// settings stay marked unsaved, are written with the next change's write and, at the latest, at exit.
// Every failure is logged.
#pragma once

#include "settings.hpp"

#include <hvx_core/deferred_write.hpp>
#include <hvx_core/result.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

namespace halvex::frame {

class SettingsWriter {
public:
    using Clock = hvx_core::DeferredWrite::Clock;
    // Starts `body` on a thread named "hvx-settings"; none when no thread could be started.
    using Spawn = hvx_core::DeferredWrite::Spawn;
    using Save = std::function<hvx_core::Status(const Settings&, const std::filesystem::path&)>;

    static constexpr std::chrono::milliseconds delay = hvx_core::DeferredWrite::delay;
    static constexpr std::chrono::milliseconds busy_poll = hvx_core::DeferredWrite::busy_poll;

    SettingsWriter();
    SettingsWriter(Spawn spawn, Save save);
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    // Replaces how threads start and how the file is written (tests).
    void set_io(Spawn spawn, Save save) {
        writer_.set_spawn(std::move(spawn));
        save_ = std::move(save);
    }

    // A settings change at `now`; the write is due 500 ms after the latest one.
    void changed(Clock::time_point now) { writer_.changed(now); }
    const std::optional<Clock::time_point>& dirty_since() const { return writer_.dirty_since(); }
    // A change that no write has stored yet (a failed start or a failed write).
    bool unsaved() const { return writer_.unsaved(); }
    bool running() const { return writer_.running(); }

    // Once per frame. Without a path nothing is ever written. Starts the writer when the write is due
    // and none runs; gives the delay after which the frame wants to run again, if any.
    std::optional<Clock::duration> poll(const Settings& settings, const std::optional<std::filesystem::path>& path,
                                        Clock::time_point now);

    // At exit: waits for a running writer, then writes on the calling thread when a change is pending.
    void finish(const Settings& settings, const std::optional<std::filesystem::path>& path);

    // Forgets a running writer without waiting for it (the application is dropped without exit).
    void detach() { writer_.detach(); }

private:
    hvx_core::DeferredWrite::Write write_of(const Settings& settings, const std::filesystem::path& path) const;

    hvx_core::DeferredWrite writer_;
    Save save_;
};

// Where the shell may write the settings this run: `path`, unless something is there that cannot be
// read (no access, a folder, a read error). Writing would then replace what the user has without a
// word, so the settings are not written in this run, and the log says why.
std::optional<std::filesystem::path> writable_settings_path(const std::filesystem::path& path);

// The spawner of the application: a thread named "hvx-settings".
std::optional<std::thread> spawn_settings_thread(std::function<void()> body);

}  // namespace halvex::frame
