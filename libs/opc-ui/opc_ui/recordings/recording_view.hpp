// An opened OPC UA recording as the recordings page shows it: one row per recorded item in the
// shape of the live items grid, the recorded traffic in a trace store, and the time grid of the
// view's time axis. It is built on a worker thread and handed to the window whole.
#pragma once

#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/views/texts.hpp>
#include <opc_ui/trace/trace_store.hpp>

#include <opc_engine/recording/load.hpp>

#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/repaint.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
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

}  // namespace opc_ui::recordings
