// The Items tab's calls into the items grid and the callout: one place where the tab hands its
// rows, selection and texts to them, and takes the grid's clicks back.
#pragma once

#include <opc_ui/items/grid.hpp>
#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/items/view_state.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/proto/queries.hpp>

#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace opc_ui::items {

struct GridCall {
    const live::ConnSnapshot* conn = nullptr;
    const SubscriptionRow* sub = nullptr;
    std::span<const std::size_t> rows;         // item indexes, in shown order
    std::optional<std::size_t> selected;       // position among `rows`
    proto::Notation notation = proto::Notation::Index;
};

// Positions among the shown rows.
using GridAnswer = GridClicks;

// Where the grid lies, recorded for tests.
inline constexpr std::string_view items_grid_area_id = "items-grid-area";

// The items grid "items-grid" in `area`, with this frame's change highlight.
GridAnswer items_tab_grid(tessel_ui::Ui& ui, const tessel_ui::Rect& area, const GridCall& call, ItemsView& view);

// The not-Good callout while some items are not Good, then the paused callout while publishing is off.
void items_tab_callouts(tessel_ui::Ui& ui, const SubscriptionRow& sub, bool publishing);

}  // namespace opc_ui::items
