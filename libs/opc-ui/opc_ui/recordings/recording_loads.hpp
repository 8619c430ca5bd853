// The recordings that views have asked for, by folder name, each read once on its own short-lived
// "opc-recording-load" thread so that the window never waits for a disk. Only the UI thread touches
// this: a view asks with `load`, the frame moves what the readers sent into place with `collect`,
// and `release` lets a recording go once no view shows it (a failed read is tried again only after
// its view was closed and opened again).
//
// The names of recording folders. A new recording's folder is named after the recorded connection
// and the start time to the minute; the engine's recorder adds "-2", "-3" when that folder exists,
// so two recordings of one connection in one minute never share a folder. A name that comes back from a tab key
// must be one plain folder name before it is joined to the recordings folder.
#pragma once

#include <opc_ui/recordings/recording_view.hpp>
#include <opc_ui/views/chart/chart_state.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/repaint.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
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

// The names of recording folders.

// Long enough for any name this plug-in makes, short enough for every file system's name limit.
inline constexpr std::size_t max_recording_name_bytes = 200;

// ASCII letters lower-cased and digits kept, every other character of the id one "-", leading and
// trailing "-" removed (inner runs stay); "server" when nothing is left.
std::string recording_slug(std::string_view connection_id);

// "{slug}-{YYMMDDhhmm}" in UTC from the wall clock in Unix milliseconds; a clock before 1970
// counts as 1970-01-01 00:00.
std::string recording_folder_name(std::string_view connection_id, std::int64_t wall_ms);

// One folder name and nothing else: not empty, not "." or "..", no "/", no control character, at
// most `max_recording_name_bytes` bytes.
bool is_plain_recording_name(std::string_view name);

}  // namespace opc_ui::recordings
