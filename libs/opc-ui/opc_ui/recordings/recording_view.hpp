// An opened OPC UA recording as the recordings page shows it: one row per recorded item in the
// shape of the live items grid, the recorded traffic in a trace store, and the time grid of the
// view's time axis. It is built on a worker thread and handed to the window whole.
//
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

#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/trace/trace_store.hpp>
#include <opc_ui/views/chart/chart_view.hpp>
#include <opc_ui/views/texts.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/repaint.hpp>

#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <opc_engine/recording/load.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace opc_ui::recordings {

namespace library = opc_engine::recording::library;

struct RecordingRow {
    std::uint32_t handle = 0;  // the series' position plus 1
    opc_core::NodeId node_id;
    std::string name;
    std::optional<std::string> hint;  // tells apart items that share a name
    std::string unit;
    opc_core::Value value;
    std::uint32_t status = 0;
    std::uint8_t decimals = 0;  // 0 when every point is whole
    std::shared_ptr<const std::vector<library::ChartPoint>> history;
    views::ValueText display;
};

struct TimeGrid {
    std::int64_t bucket_ms = 1000;  // whole seconds
    std::uint32_t bucket_count = 2;  // at most 600
    friend bool operator==(const TimeGrid&, const TimeGrid&) = default;
};

struct RecordingView {
    library::RecordingSummary summary;
    std::vector<RecordingRow> rows;
    // The rows again in the shape the items chart draws, made once here rather than every frame.
    std::vector<items::SnapshotItem> chart_items;
    // The recorded traffic as the trace list shows it. The list keeps its filters and caches in
    // it, so it stays mutable (on the UI thread) while the rest of the view is shared read-only.
    std::shared_ptr<trace::TraceStore> trace = std::make_shared<trace::TraceStore>();
    std::vector<std::string> warnings;
    std::uint64_t warning_count = 0;
    std::uint64_t value_rows = 0;
    TimeGrid grid;
};

// The view, or the text of why the recording could not be read.
using LoadResult = std::variant<std::shared_ptr<const RecordingView>, std::string>;

TimeGrid time_grid(const std::vector<library::RecordedSeries>& series);

// The second-to-last "."-part of the node's string identifier: "P101" for "ns=2;s=Intake.P101.Speed".
std::optional<std::string> name_hint(std::string_view node);

// The node text in namespace-index form under the recording's namespace table; a text that does
// not parse is a string identifier of namespace 0.
opc_core::NodeId row_node_id(std::string_view node, const std::vector<std::string>& namespaces);

// A row as one item of the chart: its points as the item's history, its last value as current.
items::SnapshotItem chart_item(const RecordingRow& row);

RecordingView build_view(library::LoadedRecording loaded);

// The worker's body: loads the folder, sends one result, then asks for a repaint.
void load_thread(const std::filesystem::path& folder, hvx_core::Sender<LoadResult> results,
                 const hvx_core::RepaintHandle& repaint);

// --- The recordings views asked for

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
