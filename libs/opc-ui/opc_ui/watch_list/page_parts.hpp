// The parts the watch-list page's sections are made of: the chips at its top (the file parsed, how
// many of its nodes resolve on the server it was opened on, whether it was made on another server,
// or that it was never opened on one) and the 26 px rows of its lists, as wide as the page, each
// with a 1 px rule along its bottom edge and texts centred vertically in them.
#pragma once

#include <opc_ui/watch_list/resolution.hpp>

#include <opc_core/watchlist/watch_list.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/rect.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::watch_list {

inline constexpr float list_row_height = 26;

// Allocates the next row and draws its bottom rule in the divider colour.
tessel_ui::Rect list_row(tessel_ui::Ui& ui);

// Paints the laid-out text with its left edge at x, centred vertically in the row.
void paint_in_row(tessel_ui::Ui& ui, const tessel_ui::Galley& text, float x, const tessel_ui::Rect& row);

// Lays out one line of text at its natural size.
tessel_ui::GalleyRef laid_out(tessel_ui::Ui& ui, std::string_view text, tessel_ui::FontId font,
                             tessel_ui::Colour colour);

struct Chip {
    std::string_view glyph;
    tessel_ui::Colour colour;
    std::string text;
};

// The chips, left to right, for the parsed list and its summary (null: never opened on a server).
std::vector<Chip> chips_of(const opc_core::watchlist::WatchList& list, const ::opc_ui::watch_list::Resolution* summary,
                           const tessel_ui::theme::Colours& palette);

// The row of chips in a frame with margins of 12 at the sides and 8 above and below.
void status_chips(tessel_ui::Ui& ui, const opc_core::watchlist::WatchList& list,
                  const ::opc_ui::watch_list::Resolution* summary);

}  // namespace opc_ui::watch_list
