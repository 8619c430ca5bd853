// The 26 px rows of a watch-list page's lists: as wide as the page, each with a 1 px rule along
// its bottom edge, and texts centred vertically in them.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/rect.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/ui.hpp>

#include <string_view>

namespace opc_ui::views::watch {

inline constexpr float list_row_height = 26;

// Allocates the next row and draws its bottom rule in the divider colour.
tessel_ui::Rect list_row(tessel_ui::Ui& ui);

// Paints the laid-out text with its left edge at x, centred vertically in the row.
void paint_in_row(tessel_ui::Ui& ui, const tessel_ui::Galley& text, float x, const tessel_ui::Rect& row);

// Lays out one line of text at its natural size.
tessel_ui::GalleyRef laid_out(tessel_ui::Ui& ui, std::string_view text, tessel_ui::FontId font,
                             tessel_ui::Colour colour);

}  // namespace opc_ui::views::watch
