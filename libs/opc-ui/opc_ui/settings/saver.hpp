// The plug-in's settings for the whole run and their saver: a change is written half a second after
// the last one by a short "opc-settings" thread (one at a time, on its own copy), so that dragging
// the inspector's edge writes the file once, after the drag; the exit writes a pending change on
// the calling thread. The window's thread never waits for the disk except at exit.
#pragma once

#include <opc_ui/settings/settings.hpp>

#include <hvx_core/deferred_write.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessel_ui {
class Context;
}

namespace opc_ui::settings {

inline constexpr std::string_view writer_thread = "opc-settings";

class Saver {
public:
    using Clock = hvx_core::DeferredWrite::Clock;

    // `path` is none without a configuration folder: the settings then work for the run and nothing
    // is ever written.
    Saver(Settings settings, std::optional<std::filesystem::path> path,
          hvx_core::DeferredWrite::Spawn spawn = hvx_core::named_spawner(std::string(writer_thread)));

    const Settings& settings() const { return settings_; }
    const std::optional<std::filesystem::path>& path() const { return path_; }
    const hvx_core::DeferredWrite& writer() const { return writer_; }

    // The plug-in's list of recent watch lists changed: the whole list goes with the next write.
    void note_recent_watch(const std::vector<std::string>& list, Clock::time_point now);

    // Once per frame, on the window's thread. The first frame hands the saved inspector width to the
    // panel; every frame takes the panel's width (380 when it has none) and counts a difference of
    // more than a float's epsilon as a change; then a due write is started, or the frame is asked
    // for again when the next one is due. The clock is the context's.
    void check(tessel_ui::Context& ctx);

    // At exit: waits for a running write, then writes a pending change on this thread.
    void finish();

private:
    hvx_core::DeferredWrite::Write write_of(const Settings& settings) const;

    Settings settings_;
    std::optional<std::filesystem::path> path_;
    hvx_core::DeferredWrite writer_;
    bool first_frame_ = true;
};

}  // namespace opc_ui::settings
