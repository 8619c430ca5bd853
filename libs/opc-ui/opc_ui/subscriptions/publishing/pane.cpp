/*
 * Draws one subscription's publishing state from a copy taken at the start of each frame. The
 * entry point takes that copy, shows an empty state and stops when there is none or the server
 * refused, and otherwise draws figures, callouts, timeline, inspector and grid in that order, all
 * from the same copy. Item names come from a map of borrowed pointers into the subscription row,
 * which has to outlive the frame's drawing. A click in the grid changes the caller's selection
 * after the cells are painted, so the focus follows in the next frame. The second half turns a row
 * and a column index into text and colour tones.
 */
#include <opc_ui/subscriptions/publishing/pane.hpp>

#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/views/callout.hpp>
#include <opc_ui/views/texts.hpp>

#include <opc_core/codec/text/status.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/memory.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/metrics.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>

namespace opc_ui::subscriptions::publishing {
namespace {

using tessel_ui::Ui;
namespace widgets = tessel_ui::widgets;
namespace inspector = tessel_ui::widgets::inspector;

// Integer division gives 33,333,333 ns, so about 30 repaints a second.
constexpr auto repaint_every = std::chrono::nanoseconds(1'000'000'000 / 30);

void no_publish_loop(Ui& ui) {
    widgets::empty_state(ui, tessel_ui::icons::activity, "No publish loop",
                         "The fixture has no session to publish on. Run without OPC_UI_FIXTURE to see the bench simulator's.");
}

void figures(Ui& ui, const PublishingModel& model) {
    const std::array<Figure, 6> figures = publishing_figures(model);
    std::array<widgets::metrics::Cell, 6> cells;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Figure& f = figures[i];
        cells[i] = {f.highlight ? std::optional(ui.colours().warn) : std::nullopt, f.label, f.value, f.note, f.glyph, false};
    }
    widgets::metrics::show(ui, cells);
}

// The map borrows its row pointers from `sub` and must not outlive it. If two items share a
// handle, emplace keeps the first. A null row is stored as null, which item_cell answers with the
// handle's number.
ItemsByHandle items_by_handle(const items::SubscriptionRow& sub) {
    ItemsByHandle items;
    for (const items::SnapshotItem& item : sub.items) items.emplace(item->handle.value, item.row.get());
    return items;
}

// The three callouts are independent: an ended connection does not hide the other two, because the
// copied model still holds its last figures.
void callouts(Ui& ui, const PublishingModel& model, const ItemsByHandle& items, const live::ConnSnapshot& conn,
              const items::SubscriptionRow& sub, std::vector<action::UiAction>& queue) {
    if (model.state == state_ended) {
        const views::CalloutUseRow& ended = views::callout_use(views::CalloutUse::ConnectionEnded);
        views::show_callout(ui, views::CalloutUse::ConnectionEnded, ended.title, ended.body);
    }
    if (const auto revised = revision_texts(model)) views::show_callout(ui, views::CalloutUse::IntervalRevised, revised->title, revised->body);
    // The lookup gives the item's name for a handle, or nothing when the subscription row has no
    // such item, so the model's code needs no knowledge of the map.
    const auto overflow = overflow_example(model, [&](std::uint32_t handle) -> std::optional<std::string> {
        const auto found = items.find(handle);
        return found == items.end() ? std::nullopt : std::optional(found->second->name);
    });
    if (!overflow) return;
    views::show_callout(ui, views::CalloutUse::QueueOverflow, overflow->texts.title, overflow->texts.body, [&](Ui& extra) {
        const std::string label = fmt::format("Queue size {}", overflow->queue_size);
        widgets::ButtonSpec spec;
        spec.label = label;
        spec.small = true;
        // The click changes nothing here; it queues an action that names connection, subscription
        // and item. The label and the action read the same size, so a button saying "Queue size
        // 20" asks for 20.
        if (widgets::button(extra, spec).clicked_or_activated())
            queue.emplace_back(action::ModifyItemQueueSize{sub.sub_id, opc_engine::ItemHandle{overflow->client_handle},
                                                           overflow->queue_size, conn.id});
    });
}

void items_grid(Ui& ui, const tessel_ui::Rect& area, const PublishingModel& model, const live::ConnSnapshot& conn,
                const items::SubscriptionRow& sub, const ItemsByHandle& items,
                std::optional<opc_engine::ItemHandle>& selection) {
    // Records the grid's area under its harness id with a response that carries just the
    // rectangle; no widget is allocated for it.
    tessel_ui::Response placed;
    placed.rect = area;
    ui.ctx().record(grid_area_id, placed);
    // The focus is worked out once, before the grid is drawn, and the same value serves both the
    // widget and the cell texts. `in` points at `items`, so both must live until the grid has been
    // shown.
    const CellInputs in{effective_interval_ms(model), focus_row(model, selection), &items};
    // Connection and subscription are both part of the id, so state kept under it, such as the
    // scroll position, is not shared when another subscription is shown.
    const tessel_ui::Id id = tessel_ui::Id::global("publishing-grid").with(conn.id).with(sub.sub_id.value);
    ui.child(area, [&](Ui& inside) {
        const auto& c = inside.colours();
        tessel_ui::Fonts& fonts = inside.fonts();
        const auto paint = [&](Ui&, const widgets::rich_grid::CellContext& cell) {
            if (cell.row < model.rows.size()) paint_cell(cell, fonts, c, model.rows[cell.row], in);
        };
        const widgets::GridOutput out = widgets::rich_grid::show(inside, id, id.with("scroll"), grid_columns(),
                                                                 model.rows.size(), in.focus, std::nullopt, nullptr, paint);
        // The selection holds the client handle, not the row index, so it still means the same
        // item if the rows change order between frames. The index is checked against the model
        // before it is used.
        if (out.clicked && *out.clicked < model.rows.size())
            selection = opc_engine::ItemHandle{model.rows[*out.clicked].client_handle};
    });
}

// The inspector has to be laid out first: its panel returns the rectangle that is left over, and
// the grid fills it.
void inspector_and_grid(Ui& ui, const PublishingModel& model, const live::ConnSnapshot& conn,
                        const items::SubscriptionRow& sub, const ItemsByHandle& items,
                        std::optional<opc_engine::ItemHandle>& selection) {
    const tessel_ui::Id panel_id = tessel_ui::Id::global("publishing-inspector").with(conn.id).with(sub.sub_id.value);
    const std::string title = fmt::format("Subscription {}", sub.sub_id.value);
    const std::string subtitle = sub.display_name.value_or(sub.name);
    const tessel_ui::Rect rest = inspector::panel(ui, panel_id, [&](Ui& pane) {
        inspector::frame(
            pane, panel_id, {title, subtitle, std::nullopt}, [&](Ui& body) { subscription_inspector(body, model, conn.name); },
            [&](Ui& footer) { subscription_inspector_footer(footer); });
    });
    items_grid(ui, rest, model, conn, sub, items, selection);
}

}  // namespace

// The result is empty when there is no shared engine state, no live entry for the connection, or
// no copy to be had of the subscription. Both clocks are read here, once per copy, so all ages in
// a frame are measured against one instant.
std::optional<PublishingModel> pane_model(const live::EngineView& link, const live::ConnSnapshot& conn, opc_engine::SubId sub) {
    if (!link.shared) return std::nullopt;
    const live::LiveEntry* entry = link.entry(conn.id);
    if (!entry) return std::nullopt;
    return copy_model(*link.shared, entry->conn, sub, {link.clock.steady(), link.clock.wall()});
}

// With handles 7, 8 and 9, of which 8 overflowed lately, a selection of 9 gives position 2, while
// no selection gives 1. A selection of 42, which no row has, is passed over in the same way and
// also gives 1, but stays stored with the caller. Without any overflow the result is 0, and
// without rows it is empty.
std::optional<std::size_t> focus_row(const PublishingModel& model, std::optional<opc_engine::ItemHandle> selection) {
    const auto position = [&](auto found) { return static_cast<std::size_t>(found - model.rows.begin()); };
    if (selection)
        if (const auto found = std::ranges::find(model.rows, selection->value, &PublishingRow::client_handle);
            found != model.rows.end())
            return position(found);
    if (const auto found = std::ranges::find(model.rows, std::uint8_t{1}, &PublishingRow::overflowed_recently);
        found != model.rows.end())
        return position(found);
    if (model.rows.empty()) return std::nullopt;
    return 0;
}

void show(Ui& ui, std::vector<action::UiAction>& queue, const live::LiveLink* link, const live::ConnSnapshot& conn,
          const items::SubscriptionRow& sub, std::optional<opc_engine::ItemHandle>& selection) {
    const std::optional<PublishingModel> model = link ? pane_model(*link, conn, sub.sub_id) : std::nullopt;
    // A null link and a failed copy end in the same empty state. This return and the next leave
    // the selection and the action queue untouched and ask for no further repaint.
    if (!model) {
        no_publish_loop(ui);
        return;
    }
    if (model->state == state_refused) {
        const std::string status = opc_core::codec::text::status_code_text(model->refusal_status).str();
        widgets::empty_state(ui, tessel_ui::icons::x_circle, "The server refused the subscription", status);
        return;
    }
    const ItemsByHandle items = items_by_handle(sub);
    figures(ui, *model);
    callouts(ui, *model, items, conn, sub, queue);
    publish_timeline(ui, *model, conn, sub.sub_id);
    inspector_and_grid(ui, *model, conn, sub, items, selection);
    // Each drawn frame asks for the next, which keeps the timeline moving with the clock when no
    // input arrives.
    ui.ctx().request_repaint_after(repaint_every);
}

namespace {

using tessel_ui::widgets::GridColumn;
namespace rich_grid = tessel_ui::widgets::rich_grid;

// The order must match CellColumn, because paint_cell casts the widget's column index straight to
// it: the "rev" at index 3 is the sampling interval's, the one at index 5 the queue size's. A
// missing entry would still compile and leave an empty column at the end.
const std::array<GridColumn, cell_columns> columns{{
    {"h", std::nullopt, 34, true, false},
    {"item", std::nullopt, 130, false, true},
    {"sampling", "req", 100, true, false},
    {"rev", std::nullopt, 44, true, false},
    {"queue", "req", 84, true, false},
    {"rev", std::nullopt, 44, true, false},
    {"filter", std::nullopt, 108, false, false},
    {"values", "/min", 94, true, false},
    {"overflow", std::nullopt, 72, true, false},
}};

// Stands for a value that has not been learned, as distinct from a known zero.
constexpr std::string_view not_known = "—";

CellText plain(std::string text, CellTone tone = CellTone::Text) { return {std::move(text), tone, {}, CellTone::Muted}; }

// A handle without a row still gets a readable text, such as "Item 12". The owner's leading space
// is the gap between the two parts, which are painted one right after the other.
CellText item_cell(const PublishingRow& row, const CellInputs& in) {
    const auto found = in.items->find(row.client_handle);
    if (found == in.items->end() || !found->second) return plain(fmt::format("Item {}", row.client_handle));
    const items::ItemRow& item = *found->second;
    if (!item.owner) return plain(item.name);
    return {item.name, CellTone::Text, " " + *item.owner, CellTone::Muted};
}

// A negative request means the publishing interval in OPC UA, so a request of -1 on a subscription
// publishing at 500 ms shows the digits for 500.
std::string requested_sampling(const PublishingRow& row, const CellInputs& in) {
    return interval_digits(row.requested_sampling_ms < 0 ? in.publishing_ms : row.requested_sampling_ms);
}

// Compares the printed digits, not the doubles, so two intervals that read the same are not marked
// as changed. With publishing at 500 ms, a request of -1 revised to 500 keeps the text tone, and
// one revised to 1000 turns to the warning tone.
CellText revised_sampling(const PublishingRow& row, const CellInputs& in) {
    if (row.revised_known == 0) return plain(std::string(not_known), CellTone::Muted);
    const std::string digits = interval_digits(row.revised_sampling_ms > 0 ? row.revised_sampling_ms : in.publishing_ms);
    return plain(digits, digits == requested_sampling(row, in) ? CellTone::Text : CellTone::Warn);
}

// The warning tone means different, not smaller: a request of 1 revised to 10 is marked just as 10
// revised to 1 is.
CellText revised_queue(const PublishingRow& row) {
    if (row.revised_known == 0) return plain(std::string(not_known), CellTone::Muted);
    return plain(std::to_string(row.revised_queue_size),
                 row.revised_queue_size == row.requested_queue_size ? CellTone::Text : CellTone::Warn);
}

// The text colour is returned after the switch, so a value outside the enumeration gets a colour
// too.
tessel_ui::Colour colour_of(CellTone tone, const tessel_ui::theme::Colours& c) {
    switch (tone) {
    case CellTone::Muted: return c.text_muted;
    case CellTone::Warn: return c.warn;
    case CellTone::Text: break;
    }
    return c.text;
}

}  // namespace

// The span refers to the array above, which lives as long as the program, so callers may keep it.
std::span<const GridColumn> grid_columns() { return columns; }

// `position` is the row's index in the model and serves just the handle column, where the focus
// row stands out from the muted others. An empty focus equals no position.
CellText cell_text(CellColumn column, const PublishingRow& row, std::size_t position, const CellInputs& in) {
    switch (column) {
    case CellColumn::Handle:
        return plain(std::to_string(row.client_handle), in.focus == position ? CellTone::Text : CellTone::Muted);
    case CellColumn::Item: return item_cell(row, in);
    case CellColumn::Sampling: return plain(requested_sampling(row, in), CellTone::Muted);
    case CellColumn::SamplingRevised: return revised_sampling(row, in);
    case CellColumn::Queue: return plain(std::to_string(row.requested_queue_size), CellTone::Muted);
    case CellColumn::QueueRevised: return revised_queue(row);
    case CellColumn::Filter: return plain("StatusValue", CellTone::Muted);
    case CellColumn::Values:
        // A known count of zero passes this check and is shown as a number, not as the dash.
        if (row.values_known != 1) return plain(std::string(not_known), CellTone::Muted);
        return plain(views::format_grouped(static_cast<double>(row.values_last_minute), 0), CellTone::Text);
    case CellColumn::Overflow:
        if (row.overflow_count == 0) return plain("0", CellTone::Muted);
        return plain(views::format_grouped(static_cast<double>(row.overflow_count), 0), CellTone::Warn);
    }
    // Reached just by a value outside the enumeration, which yields an empty text.
    return plain({});
}

void paint_cell(const rich_grid::CellContext& cell, tessel_ui::Fonts& fonts, const tessel_ui::theme::Colours& colours,
                const PublishingRow& row, const CellInputs& in) {
    // Keeps the cast below within the enumeration when the widget reports a column past the ninth.
    if (cell.column >= cell_columns) return;
    const CellText text = cell_text(static_cast<CellColumn>(cell.column), row, cell.row, in);
    const tessel_ui::FontId font = tessel_ui::FontId::monospace(12.5f);
    // A second part comes only from an item with an owner; other cells take the single-colour
    // path.
    if (text.second.empty()) {
        rich_grid::cell_text(cell, fonts, text.text, font, colour_of(text.tone, colours));
        return;
    }
    rich_grid::two_tone_cell(cell, fonts, text.text, colour_of(text.tone, colours), text.second,
                             colour_of(text.second_tone, colours), font);
}

}  // namespace opc_ui::subscriptions::publishing
