// The rows of the fusion page's two grids: the project's tags with their values, quality and age,
// and the gateway pairs with both values, their difference, the lag and the verdict. The grid (the
// library's rich grid) draws only the rows in view; these draw their cells and the actions menu
// of each row.
#pragma once

#include "frame/app_action.hpp"
#include "fusion/row_texts.hpp"
#include "fusion/tags.hpp"

#include <tessel_ui/memory.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/grid_types.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace halvex::fusion::tags {

// The nine columns of each grid: tag, connection, protocol, address, value, unit, st, updated,
// actions; and status, pair, source, arrow, published, Δ, lag, check, actions.
std::vector<tessel_ui::widgets::GridColumn> tag_columns();
std::vector<tessel_ui::widgets::GridColumn> pair_columns();

struct RowsInput {
    tessel_ui::Id grid_id;
    tessel_ui::Id scroll_id;
    std::span<const tessel_ui::widgets::GridColumn> columns;
    std::optional<std::size_t> selected;
    std::optional<std::size_t> scroll_to;     // a row to bring into view
    std::optional<std::string> pending_menu;  // "t:" or "p:" and an id: that row's menu opens this frame
};

// The tags grid in the ui's available rectangle, at `now_ms` (ages). A choice in a row's menu appends
// OpenTagSource, WriteTag, EditTag, the toast "Address copied" (the address is put on the clipboard)
// or ConfirmDeleteTag for the row's tag to `actions`.
tessel_ui::widgets::GridOutput tag_rows(tessel_ui::Ui& ui, const RowsInput& in, std::span<const TagValueRow> rows,
                                        std::int64_t now_ms, std::vector<AppAction>& actions);

// The row at an index, asked for once per row in view each frame: a caller that keeps rows between
// frames reads their live parts there.
using TagRowAt = std::function<const TagValueRow&(std::size_t row)>;
// The tags grid over `count` rows given one at a time.
tessel_ui::widgets::GridOutput tag_rows(tessel_ui::Ui& ui, const RowsInput& in, std::size_t count, const TagRowAt& row_at,
                                        std::int64_t now_ms, std::vector<AppAction>& actions);

// The pairs grid, likewise; its menus append EditPair or ConfirmDeletePair.
tessel_ui::widgets::GridOutput pair_rows(tessel_ui::Ui& ui, const RowsInput& in, std::span<const PairCheck> rows,
                                         std::vector<AppAction>& actions);
using PairRowAt = std::function<const PairCheck&(std::size_t row)>;
tessel_ui::widgets::GridOutput pair_rows(tessel_ui::Ui& ui, const RowsInput& in, std::size_t count, const PairRowAt& row_at,
                                         std::vector<AppAction>& actions);

}  // namespace halvex::fusion::tags
