// The frame both grids share: header strip, scrolling body, visible rows, row interaction, fills,
// row and column lines. The grid supplies how a row's cells are drawn.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/memory.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/grid_types.hpp>

#include <functional>
#include <optional>
#include <span>

namespace tessel_ui::widgets::detail {

struct GridRow {
    std::size_t index = 0;
    Rect band;            // the row over the visible part of the content's width
    Rect visible;         // the body's visible area (screen coordinates)
    float content_left = 0;
    Colour fill = transparent;  // selection or hover fill (transparent: none)
    bool selected = false;
    const Response* response = nullptr;
};

struct GridSpec {
    Id grid_id;
    Id scroll_id;
    std::span<const GridColumn> columns;
    std::size_t rows = 0;
    std::optional<std::size_t> selected;
    std::optional<std::size_t> scroll_to;
    bool pinned_first = false;                                   // plain grid
    std::function<std::optional<Colour>(std::size_t)> tint;      // rich grid
};

// Draws the grid into the ui's available rectangle; `cells` draws the cells of one visible row
// (after its fill, before its bottom line), with the final widths.
GridOutput grid_frame(Ui& ui, const GridSpec& spec,
                      const std::function<void(Ui& body, const GridRow& row, std::span<const float> widths)>& cells);

}  // namespace tessel_ui::widgets::detail
