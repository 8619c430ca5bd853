// The Items section of a watch-list page: one row per item of the file, its label at the left,
// its identifier beside a label of its own, and at the right its live value when a subscription
// was made from the file, or "not resolved" when the server cannot place it.
#pragma once

#include <opc_ui/items/grid_cells.hpp>
#include <opc_ui/live/snapshot.hpp>

#include <opc_core/watchlist/watch_list.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui::watch_list {

// Longer lists show this many rows and leave the rest to the file's text below.
inline constexpr std::size_t shown_items_limit = 200;

struct ItemLine {
    std::string label;       // the item's label, else its identifier
    std::string identifier;  // shown in the middle: only when the item has a label of its own
    std::optional<items::ValueCell> end;  // the value (and unit), or "not resolved"; none: nothing
};

// Where the items stand: the server they are resolved against and the subscription made from
// the file (either may be missing).
struct ItemsContext {
    const live::ConnSnapshot* server = nullptr;
    const items::SubscriptionRow* linked = nullptr;
};

// The first `shown_items_limit` items' rows, in file order.
std::vector<ItemLine> item_lines(const opc_core::watchlist::WatchList& list, const ItemsContext& context,
                                 const tessel_ui::theme::Colours& palette);

// "live from {subscription} · {server}", or the hint that Subscribe shows the values.
std::string items_note(const ItemsContext& context);

// The header "Items · {n}" and the rows; nothing for a list without items.
void items_section(tessel_ui::Ui& ui, const opc_core::watchlist::WatchList& list, const ItemsContext& context);

}  // namespace opc_ui::watch_list
