// The recordings that views have asked for, by folder name, each read once on its own short-lived
// "opc-recording-load" thread so that the window never waits for a disk. Only the UI thread touches
// this: a view asks with `load`, the frame moves what the readers sent into place with `collect`,
// and `release` lets a recording go once no view shows it (a failed read is tried again only after
// its view was closed and opened again).
#pragma once

#include <opc_ui/recordings/recording_view.hpp>
#include <opc_ui/views/chart/chart_state.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/repaint.hpp>

#include <filesystem>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace opc_ui::recordings {

inline constexpr std::string_view reader_stopped_text = "the reader stopped before it finished";
inline constexpr std::string_view not_a_recording_text = "This is not a recording of the recordings folder.";

struct Loading {
    hvx_core::Receiver<LoadResult> answer;
};
// The two views of an opened recording.
enum class RecordingTab : std::uint8_t { Chart = 0, Trace = 1 };

// An opened recording with what its page keeps between frames; a recording read anew starts on
// its chart with the default series.
struct Loaded {
    std::shared_ptr<const RecordingView> view;
    RecordingTab tab = RecordingTab::Chart;
    views::chart::ChartState chart{};
};
struct Failed {
    std::string text;
};
using RecordingLoad = std::variant<Loading, Loaded, Failed>;

struct RecordingLoads {
    std::filesystem::path dir;  // the recordings folder
    std::map<std::string, RecordingLoad, std::less<>> loads;
    hvx_core::RepaintHandle repaint;  // wakes the window when a read ends
};

// Starts reading the recording `name` of the folder, unless it is already there in any state; a
// name that is not one plain folder name, or any name while there is no folder, fails at once and
// reads nothing.
void load(RecordingLoads& recordings, const std::string& name);

// Takes, without waiting, what every running read has sent.
void collect(RecordingLoads& recordings);

// Drops the recordings that no open view shows.
void release(RecordingLoads& recordings, const std::function<bool(std::string_view name)>& shown);

}  // namespace opc_ui::recordings
