// A strip of six key figures: per cell a caption with an optional icon, a large value and a muted
// note, flowing into as many columns of at least 136 points as fit. Keeps no state.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/ui.hpp>

#include <array>
#include <optional>
#include <string_view>

namespace tessel_ui::widgets::metrics {

struct Cell {
    std::optional<Colour> colour;        // of the value; none: the theme's text
    std::string_view label;
    std::string_view value;
    std::string_view note;               // may be empty
    std::optional<std::string_view> icon;  // one glyph of the icon font
    bool interactive = false;            // hover fill
};

// Columns for a strip `width` points wide: floor(width / 136), limited to 1 … 6.
int columns(float width);

void show(Ui& ui, const std::array<Cell, 6>& cells);

}  // namespace tessel_ui::widgets::metrics
