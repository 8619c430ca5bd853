// The Publishing tab of the items workspace: how one subscription publishes right now (the key
// figures, callouts on an ended connection, a revised interval and an overflowing queue, the
// publish timeline of the session, the subscription inspector and the grid of its items). It
// copies what it needs from the engine's state under the read lock and draws from that copy; its
// one action, a new queue size, goes through the action queue.
//
// The cells of its grid: per monitored item its handle, name, requested and revised sampling
// interval and queue size, filter, values of the last minute and overflows, each in the colour
// that says whether the server changed what was asked.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/subscriptions/publishing/model.hpp>

#include <opc_engine/ids.hpp>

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

namespace opc_ui::subscriptions::publishing {

// The harness ids of the grid's area and of the timeline.
inline constexpr std::string_view grid_area_id = "publishing-grid-area";

// The model of `sub` on the connection, when the engine runs, has the connection live and knows
// the subscription; taken on the link's clocks.
std::optional<PublishingModel> pane_model(const live::LiveLink& link, const live::ConnSnapshot& conn, opc_engine::SubId sub);

// The focus row: the selected handle's row, else the first that overflowed lately, else the first.
std::optional<std::size_t> focus_row(const PublishingModel& model, std::optional<opc_engine::ItemHandle> selection);

// Draws the tab. `link` is null when the plug-in has no engine link. May queue one
// ModifyItemQueueSize and set the selection to a clicked row's handle.
void show(tessel_ui::Ui& ui, std::vector<action::UiAction>& queue, const live::LiveLink* link, const live::ConnSnapshot& conn,
          const items::SubscriptionRow& sub, std::optional<opc_engine::ItemHandle>& selection);

// The grid's cells.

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
