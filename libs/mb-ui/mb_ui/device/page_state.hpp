// What a device tab's page keeps between frames beside the plug-in's own `DeviceViewState`: the
// chosen table, the row model, the mbpoll cache, the requests the page leaves for the tab host and
// the export under way. It lives as long as the tab.
#pragma once

#include <mb_ui/device/coil_write.hpp>
#include <mb_ui/device/chart_model.hpp>
#include <mb_ui/device/notices.hpp>
#include <mb_ui/device/rows.hpp>
#include <mb_ui/plugin/files.hpp>
#include <mb_ui/traffic/list_model.hpp>
#include <mb_ui/writes/block_write.hpp>

#include <mb_engine/shared.hpp>

#include <mb_core/map.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mb_ui::device {

// The mbpoll command line of the shown table, recomputed when the engine's state or the table moved.
struct CommandCache {
    std::optional<std::string> command;
    std::uint64_t version = 0;
    std::optional<mb_core::RegisterKind> table;  // none: never computed
};

// What the page asks of the map every frame, counted once per map: a frame must not walk a map of
// thousands of registers.
struct MapFacts {
    const mb_core::Map* map = nullptr;
    std::array<std::size_t, 4> counts{};  // registers per table, by `RegisterKind`
    bool grouped = false;                 // the map has a write group: a writable register in a group

    std::size_t count(mb_core::RegisterKind kind) const { return counts[std::size_t(kind)]; }
    static MapFacts of(const mb_core::Map& map);
};

// The part of the engine's state the page draws, copied under the read lock. The small parts are
// copied every frame; the readings only when the unit's readings stamp moved (and then only those
// the engine names as written, when it can), the write log only when its own stamp moved.
struct Snapshot {
    bool connection = false;  // the engine has the connection
    bool unit = false;        // and the unit on it
    std::uint64_t version = 0;
    mb_engine::ConnectionProfile profile;
    mb_engine::conn::ConnState link;
    mb_engine::model::UnitModel model;  // without chart histories
    // The connection's whole write log: a block may go to another unit than the page's (the example
    // block's unit 0), and its outcome is looked up here.
    std::deque<mb_engine::model::WriteEntry> writes;
    std::optional<std::uint64_t> stamp;  // none: nothing copied yet
    std::optional<std::uint64_t> writes_stamp;
    // Where the copy stands in the unit's record of written readings, and what it took in since the
    // row model last looked.
    mb_engine::model::ReadingChanges::Seen changes_seen;
    WrittenReadings written;
    std::vector<std::uint32_t> named;  // reused for the registers the record names
};

// Copies connection `id`'s unit `unit` out of `state` into `snapshot`.
void take_snapshot(Snapshot& snapshot, const mb_engine::shared::EngineState& state, std::string_view id,
                   std::uint8_t unit);

// The register of the register table's selected row, as the map it was taken from names it: a
// reloaded map may order its registers otherwise, and the row is looked up again by this.
struct SelectedRegister {
    const mb_core::Map* map = nullptr;
    mb_core::RegisterKind kind = mb_core::RegisterKind::Holding;
    std::uint16_t address = 0;
};

struct PageState {
    std::optional<mb_core::RegisterKind> table;
    std::optional<std::size_t> scroll_to;  // a row the grid scrolls into view this frame
    std::optional<SelectedRegister> selection;  // none: no row selected yet on this page
    Snapshot snapshot;
    RegisterRows rows;
    CommandCache cache;
    MapFacts facts;
    // Requests the tab host takes after the page is drawn.
    std::optional<std::string> open_map;  // the map file to open in the map editor
    bool open_scan = false;
    bool open_simulator = false;  // the connection's Simulator tab
    writes::BlockWriteState block;  // the Block write tab's blocks, made on its first frame
    CoilWriteTrack coil;            // the latest coil write sent from the inspector
    traffic::TrafficState traffic;  // the Traffic tab's list of this unit's frames
    // The export whose Save dialog is open, and how many rows it holds.
    std::optional<plugin::files::PendingExport> export_job;
    std::uint64_t exported_rows = 0;
    // The notices' and the Chart sub-tab's parts, taken under the read lock (page_notices.cpp).
    SummaryCache summary;
    chart::ChartState chart;
    const mb_core::Map* chart_map = nullptr;  // the map the chart's selection indexes
    std::vector<std::size_t> chartable;
    std::optional<float> reference;
    bool open_bus = false;  // the tab host opens the connection's Bus page
};

}  // namespace mb_ui::device
