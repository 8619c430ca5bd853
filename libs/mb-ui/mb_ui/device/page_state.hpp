// What a device tab's page keeps between frames beside the plug-in's own `DeviceViewState`: the
// chosen table, the row model, the mbpoll cache, the requests the page leaves for the tab host and
// the export under way. It lives as long as the tab.
#pragma once

#include <mb_ui/device/rows.hpp>
#include <mb_ui/files.hpp>

#include <mb_core/map.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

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
    bool grouped = false;                 // some register belongs to a write group

    std::size_t count(mb_core::RegisterKind kind) const { return counts[std::size_t(kind)]; }
    static MapFacts of(const mb_core::Map& map);
};

struct DevicePageState {
    std::optional<mb_core::RegisterKind> table;
    std::optional<std::size_t> scroll_to;  // a row the grid scrolls into view this frame
    RegisterRows rows;
    CommandCache cache;
    MapFacts facts;
    // Requests the tab host takes after the page is drawn.
    std::optional<std::string> open_map;  // the map file to open in the map editor
    bool open_scan = false;
    // The export whose Save dialog is open, and how many rows it holds.
    std::optional<files::PendingExport> export_job;
    std::uint64_t exported_rows = 0;
};

}  // namespace mb_ui::device
