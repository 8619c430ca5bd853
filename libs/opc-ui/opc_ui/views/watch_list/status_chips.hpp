// The chips at the top of a watch-list page: the file parsed, how many of its nodes resolve on the
// server it was opened on, whether it was made on another server, or that it was never opened on one.
#pragma once

#include <opc_ui/watch/resolution.hpp>

#include <opc_core/watchlist/watch_list.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::views::watch {

struct Chip {
    std::string_view glyph;
    tessel_ui::Colour colour;
    std::string text;
};

// The chips, left to right, for the parsed list and its summary (null: never opened on a server).
std::vector<Chip> chips_of(const opc_core::watchlist::WatchList& list, const ::opc_ui::watch::Resolution* summary,
                           const tessel_ui::theme::Colours& palette);

// The row of chips in a frame with margins of 12 at the sides and 8 above and below.
void status_chips(tessel_ui::Ui& ui, const opc_core::watchlist::WatchList& list,
                  const ::opc_ui::watch::Resolution* summary);

}  // namespace opc_ui::views::watch
