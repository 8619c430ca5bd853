// The cells of the publishing grid: per monitored item its handle, name, requested and revised
// sampling interval and queue size, filter, values of the last minute and overflows, each in the
// colour that says whether the server changed what was asked.
#pragma once

#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/subscriptions/publishing/model.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/grid_types.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

namespace opc_ui::subscriptions::publishing {

enum class CellColumn : std::uint8_t {
    Handle = 0,
    Item,
    Sampling,
    SamplingRevised,
    Queue,
    QueueRevised,
    Filter,
    Values,
    Overflow,
};
inline constexpr std::size_t cell_columns = 9;

// The nine columns, with their base widths; "item" takes the spare width.
std::span<const tessel_ui::widgets::GridColumn> grid_columns();

enum class CellTone : std::uint8_t { Text, Muted, Warn };

// A cell's text, and a second part after it (the item's parent name).
struct CellText {
    std::string text;
    CellTone tone = CellTone::Text;
    std::string second;
    CellTone second_tone = CellTone::Muted;
    friend bool operator==(const CellText&, const CellText&) = default;
};

using ItemsByHandle = std::unordered_map<std::uint32_t, const items::ItemRow*>;

struct CellInputs {
    double publishing_ms = 0;  // in effect
    std::optional<std::size_t> focus;
    const ItemsByHandle* items = nullptr;  // never null
};

CellText cell_text(CellColumn column, const PublishingRow& row, std::size_t position, const CellInputs& in);

// Paints one cell of the grid with the monospace 12.5 font.
void paint_cell(const tessel_ui::widgets::rich_grid::CellContext& cell, tessel_ui::Fonts& fonts,
                const tessel_ui::theme::Colours& colours, const PublishingRow& row, const CellInputs& in);

}  // namespace opc_ui::subscriptions::publishing
