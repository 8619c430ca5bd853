#include <opc_ui/items/grid.hpp>

#include <opc_ui/items/grid_cells.hpp>

#include <tessel_ui/memory.hpp>
#include <tessel_ui/pointer.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>

#include <array>
#include <unordered_map>

namespace opc_ui::items {
namespace {

namespace rich_grid = tessel_ui::widgets::rich_grid;
using tessel_ui::widgets::GridColumn;

const std::array<GridColumn, grid_column_count> columns{{
    {"h", std::nullopt, 44, true, false},
    {"", std::nullopt, 26, false, false},
    {"display name", std::nullopt, 270, false, false},
    {"value", std::nullopt, 66, true, false},
    {"unit", std::nullopt, 58, false, false},
    {"status", std::nullopt, 210, false, false},
    {"source time", std::nullopt, 150, false, false},
    {"sampling", std::nullopt, 80, true, false},
    {"type", std::nullopt, 80, false, false},
    {"node", std::nullopt, 260, false, true},
}};

// Inside or on the edge: a double click on the value cell's border still means the value.
bool contains(const tessel_ui::Rect& rect, ImVec2 point) {
    return point.x >= rect.min.x && point.x <= rect.max.x && point.y >= rect.min.y && point.y <= rect.max.y;
}

}  // namespace

std::span<const GridColumn> items_grid_columns() { return columns; }

GridClicks grid(tessel_ui::Ui& ui, std::span<const std::size_t> rows, std::span<const SnapshotItem> items,
                std::optional<std::size_t> selected, const live::ConnSnapshot& conn, proto::Notation notation,
                std::span<const float> intensities) {
    const tessel_ui::theme::Colours& c = ui.colours();
    tessel_ui::Fonts& fonts = ui.fonts();
    // Where each painted row's value cell lay this frame: a double click counts only inside it.
    std::unordered_map<std::size_t, tessel_ui::Rect> value_cells;
    const tessel_ui::Id id = tessel_ui::Id::global(items_grid_id);
    const auto paint = [&](tessel_ui::Ui&, const rich_grid::CellContext& context) {
        if (context.row >= rows.size() || rows[context.row] >= items.size()) return;
        const std::size_t index = rows[context.row];
        const auto column = GridColumnId(context.column);
        if (column == GridColumnId::Value) value_cells.insert_or_assign(context.row, context.rect);
        const CellFacts facts{conn, notation, selected == context.row};
        const float intensity = index < intensities.size() ? intensities[index] : 0.0f;
        paint_item_cell(context, fonts, item_cell(items[index], column, facts), c, intensity);
    };
    const tessel_ui::widgets::GridOutput out =
        rich_grid::show(ui, id, id.with("scroll"), columns, rows.size(), selected, std::nullopt, nullptr, paint);
    GridClicks clicks;
    clicks.clicked = out.clicked;
    if (out.double_clicked)
        if (const auto cell = value_cells.find(*out.double_clicked); cell != value_cells.end())
            if (const std::optional<ImVec2> at = tessel_ui::pointer_position(); at && contains(cell->second, *at))
                clicks.double_clicked = out.double_clicked;
    return clicks;
}

}  // namespace opc_ui::items
