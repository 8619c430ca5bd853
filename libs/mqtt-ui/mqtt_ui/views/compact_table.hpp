// A small table drawn by hand for the MQTT inspectors: a header row at 11 pt, then rows of styled
// text cells. Each column is as wide as its widest text plus 12, cut down to its cap; the first
// uncapped column takes what the others leave. Rows can be highlighted (a problem row) and can be
// clickable.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/font_id.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::views {

struct TableColumn {
    std::string_view header;
    float cap = 0;       // the most points it may take; 0: none
    bool right = false;  // right-aligned cells
};

struct TableCell {
    std::string text;
    tessel_ui::FontId font = tessel_ui::FontId::proportional(11);
    tessel_ui::Colour colour;
    std::string suffix{};  // after the text in `suffix_colour` (a unit)
    tessel_ui::Colour suffix_colour{};
};

using TableRow = std::vector<TableCell>;

// The width of each column given the measured widest text of each (header included) and the room.
std::vector<float> compact_column_widths(std::span<const TableColumn> columns, std::span<const float> widest,
                                         float available);

// Draws the table; the row clicked in this frame when `clickable`, none otherwise.
std::optional<std::size_t> compact_table(tessel_ui::Ui& ui, std::span<const TableColumn> columns,
                                         std::span<const TableRow> rows,
                                         const std::function<bool(std::size_t)>& highlighted = nullptr,
                                         bool clickable = false);

}  // namespace mqtt_ui::views
