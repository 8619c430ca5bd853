// What each cell of the items grid says and in which colour, worked out apart from the painting so
// that every column's text can be checked on its own; the value cell's text and colour for the
// pages that show an item's value outside the grid; and the painter that draws one such cell.
#pragma once

#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/proto/queries.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace opc_ui::items {

// The columns by position.
enum class GridColumnId : std::uint8_t {
    Handle = 0, Glyph = 1, Name = 2, Value = 3, Unit = 4, Status = 5, SourceTime = 6, Sampling = 7, Type = 8, Node = 9,
};
inline constexpr std::size_t grid_column_count = 10;

// A theme role of a cell's text.
enum class CellTone : std::uint8_t { Text, Muted, Good, Warn, Bad, String, Number, Keyword };

tessel_ui::Colour tone_colour(CellTone tone, const tessel_ui::theme::Colours& c);

struct ItemCell {
    std::string text;
    CellTone tone = CellTone::Muted;
    std::string trailer;            // after one space, in muted: the parent name, a labelled number
    std::optional<CellTone> stripe;  // "h": the 2 px severity stripe of a Bad or Uncertain item
    std::string_view glyph;          // the glyph column's status glyph
    bool italic = false;             // an Uncertain value
    bool struck = false;             // a Bad value
    bool pencil = false;             // "display name": writable, and the connection takes writes
    friend bool operator==(const ItemCell&, const ItemCell&) = default;
};

// The row facts a cell needs besides its item.
struct CellFacts {
    const live::ConnSnapshot& conn;
    proto::Notation notation = proto::Notation::Index;
    bool selected = false;
};

// The value column's cell: the kept text, else the value's text, in the colour of its status and type.
ItemCell value_cell(const ItemRow& row);

ItemCell item_cell(const SnapshotItem& item, GridColumnId column, const CellFacts& facts);

// The text and colour in which a monitored item's current value is shown outside the items grid
// (the watch-list page), the same as the grid's value column says it.
struct ValueCell {
    std::string text;
    tessel_ui::Colour colour;
};

// The kept value text, else the value's text. Bad is in the error colour and Uncertain in the
// warning colour whatever the value; a Good value by its type: Boolean and named numbers as
// literals, strings and numbers in their code colours, anything else muted.
ValueCell value_cell(const ItemRow& item, const tessel_ui::theme::Colours& palette);

// Paints `cell` into the rich grid's cell; `intensity` lights a value cell in the accent colour.
void paint_item_cell(const tessel_ui::widgets::rich_grid::CellContext& context, tessel_ui::Fonts& fonts,
                     const ItemCell& cell, const tessel_ui::theme::Colours& c, float intensity);

}  // namespace opc_ui::items
