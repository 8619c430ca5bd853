// The items grid: the table of a subscription's Items tab, one row per monitored item, where a data
// change becomes visible. It draws on the rich grid (header, scrolling, fills, row clicks) and adds
// the column table, the cell painter and the change highlight; the Items tab owns the row list, the
// selection and what a click does. The rows it shows for the user's filter text are found here too:
// each item's search text is kept under its client handle and rebuilt only when the item's row or
// the connection's node names move on, so typing in a filter over thousands of items stays cheap.
//
// What each cell of the grid says and in which colour, worked out apart from the painting so that
// every column's text can be checked on its own; the value cell's text and colour for the pages
// that show an item's value outside the grid; and the painter that draws one such cell.
#pragma once

#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/items/view_state.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/proto/queries.hpp>

#include <opc_engine/ids.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/grid_types.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace opc_ui::items {

inline constexpr std::string_view items_grid_id = "items-grid";
// The fixed widths add up to this; a narrower area scrolls sideways instead of squeezing columns.
inline constexpr float items_grid_width = 1244;

// "h", glyph, "display name", "value", "unit", "status", "source time", "sampling", "type", "node";
// only "node" takes the spare width.
std::span<const tessel_ui::widgets::GridColumn> items_grid_columns();

// What the Items tab does with a frame's clicks: a click selects the row's item; a double click
// selects it and, for a writable item on a connection that is not read-only, opens the write dialog.
struct GridClicks {
    std::optional<std::size_t> clicked;         // row position of this frame's primary click
    std::optional<std::size_t> double_clicked;  // row position, only when the pointer is inside its value cell
    friend bool operator==(const GridClicks&, const GridClicks&) = default;
};

// Draws the header and the visible rows of `rows` (indexes into `items`: all of them, or those the
// filter keeps, in list order). `selected` is a position in `rows`; `intensities` holds one change
// highlight per item index (missing entries count as 0). `conn` gives the namespace array and node
// index for the "node" column and the write guard for the writable glyph.
GridClicks grid(tessel_ui::Ui& ui, std::span<const std::size_t> rows, std::span<const SnapshotItem> items,
                std::optional<std::size_t> selected, const live::ConnSnapshot& conn, proto::Notation notation,
                std::span<const float> intensities);

// One frame of the change highlight, worked out by the Items tab before the grid.
struct HighlightFrame {
    std::vector<float> intensities;       // by item index: 1, 2/3, 1/3 over 0.9 s after a change, else 0
    std::optional<double> repaint_after;  // seconds until the earliest next step, when any item is lit
};

// Compares each item with its `ChangeHighlight` record in `view.highlights` (made when missing,
// dropped when the item left the subscription) and lights the items whose value changed; `now` is
// the UI's input time in seconds. A value that changes again while lit starts its steps again.
HighlightFrame change_highlights(ItemsView& view, std::span<const SnapshotItem> items, double now);

// Asks for the frame of the highlight's next step, so the steps are drawn on time without
// repainting continuously.
void request_highlight_repaint(tessel_ui::Context& ctx, const HighlightFrame& frame);

// The rows the filter keeps, and the search texts they are matched by.
using SearchTexts = std::unordered_map<opc_engine::ItemHandle, ItemSearchText>;

// The status code's name, or for a code without one the severity word, "_0x" and the code without
// its low 16 bits (Bad_0x80FF0000).
std::string status_text(std::uint32_t status);

// The change counter of the connection's node names (0 before any are known).
std::uint64_t names_generation(const live::ConnSnapshot& conn);

// The display name, the unit, the NodeId text and the status text, lower case, joined by U+001F.
ItemSearchText search_text(const ItemRow& row, std::uint64_t generation);

// The filter text as the rows are matched against it: trimmed, lower case.
std::string filter_needle(std::string_view filter);

// The indexes of the items whose search text holds the needle, in item order; every index for an
// empty needle. Rebuilds the texts that are missing or out of date, and forgets the texts of items
// that left the subscription once the cache holds more texts than there are items.
std::vector<std::size_t> filtered_rows(const SubscriptionRow& sub, std::uint64_t generation,
                                       std::string_view filter, SearchTexts& cache);

// --- What each cell says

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
