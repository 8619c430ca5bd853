/*
 * Draws the trace list page and fills the cells of its grid. In each frame show() takes the view
 * state of the session or subscription, lets the toolbar change it, and only then builds the
 * filtered list, so a filter click takes effect at once. The inspector goes before the grid
 * because it decides how much room the grid gets. Filters, selection and scroll request live in
 * the store's view state. List entries are message numbers, and each cell looks its message up
 * again, because the store may no longer keep it.
 */
#include <opc_ui/trace/list_view.hpp>

#include <opc_ui/trace/message_summary.hpp>
#include <opc_ui/trace/trace_inspector.hpp>
#include <opc_ui/trace/trace_store.hpp>
#include <opc_ui/views/texts.hpp>

#include <opc_core/codec/text/status.hpp>

#include <tessel_ui/focus.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/keys.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/grid.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <limits>

namespace opc_ui::trace {
namespace {

using tessel_ui::Id;
using tessel_ui::Rect;
using tessel_ui::Ui;
namespace widgets = tessel_ui::widgets;

struct EmptyText {
    std::string_view title;
    std::string_view body;
};

// The tests run from the widest cause to the narrowest. A subscription view with Problems only on
// falls through to the last text, since that switch may be what hides its Publish messages.
EmptyText empty_text(const TraceStore& store, const TraceViewState& state, std::optional<opc_engine::SubId> subscription) {
    if (store.messages.messages().empty())
        return {"No messages yet", "The service calls of this session appear here as the engine sends and receives them."};
    if (subscription && !state.problems_only)
        return {"No Publish traffic for this subscription",
                "Its PublishResponses and the acknowledgements in PublishRequests are listed here."};
    return {"No messages match", "Clear the filters or turn off Problems only."};
}

// A linear search. No number at all and a number that the filters hide both give nullopt, so
// callers need not tell them apart.
std::optional<std::size_t> position_of(const std::vector<std::uint64_t>& list, std::optional<std::uint64_t> seq) {
    if (!seq) return std::nullopt;
    const auto it = std::ranges::find(list, *seq);
    if (it == list.end()) return std::nullopt;
    return std::size_t(it - list.begin());
}

// settle_selection, the arrow keys and grid clicks all select through here, because
// `selected_field` is an index into the fields of one message and would point at an unrelated
// field of another. Selecting the same message again keeps the field.
void select(TraceViewState& state, std::uint64_t seq, bool scroll) {
    if (state.selected != seq) state.selected_field.reset();
    state.selected = seq;
    if (scroll) state.scroll_to = seq;
}

// Needs `state.selected` to be set, which settle_selection sees to for a list with entries.
// Without facts or a decoded message nothing is drawn and `rest` stays as it was, so the grid gets
// the whole area; otherwise `rest` becomes what the panel leaves.
InspectorAnswers inspector_panel(Ui& ui, Id panel_id, TraceStore& store, TraceViewState& state, Rect& rest) {
    InspectorAnswers answers;
    const std::optional<MessageFacts> facts = message_facts(store, state);
    const DecodeCache& cache = decoded_message(store, *state.selected);
    if (!facts || !cache.message) return answers;
    const TraceInspector in{*facts, *cache.message, state.selected_field,
                            Id::global("trace-message").with(*state.selected)};
    rest = widgets::inspector::panel(ui, panel_id, [&](Ui& pane) {
        pane.painter().rect_filled(pane.max_rect(), tessel_ui::Rounding(0), pane.colours().panel);
        widgets::inspector::frame(
            pane, panel_id, {facts->title, facts->subtitle, std::nullopt}, [&](Ui& body) { show(body, in, answers); },
            [&](Ui& bar) { foot(bar, answers); });
    });
    return answers;
}

void arrow_keys(Ui& ui, TraceViewState& state, const std::vector<std::uint64_t>& list) {
    if (!tessel_ui::page_keys_free(ui.ctx())) return;
    auto& keys = ui.ctx().keys();
    // Both keys are consumed before they are compared, so pressing both in one frame cancels out
    // and leaves neither for code that runs later.
    const bool up = keys.consume(tessel_ui::mods::none, tessel_ui::Key::Up);
    const bool down = keys.consume(tessel_ui::mods::none, tessel_ui::Key::Down);
    if (up == down) return;
    if (const auto next = neighbour(list, state.selected, up)) select(state, *next, true);
}

void grid(Ui& ui, const Rect& area, Id grid_id, TraceStore& store, TraceViewState& state, const std::vector<std::uint64_t>& list) {
    const auto& c = ui.colours();
    // A scroll request lasts one frame. Its position is taken first, then it is cleared even if
    // the message is not listed; otherwise the grid would jump later, when a filter change brings
    // that message back.
    const std::optional<std::size_t> scroll = position_of(list, state.scroll_to);
    state.scroll_to.reset();
    widgets::GridOutput out;
    ui.child(area, [&](Ui& inside) {
        out = widgets::grid::show(inside, grid_id, grid_id.with("scroll"), trace_columns(), list.size(), position_of(list, state.selected),
                                  scroll, false, [&](std::size_t row, std::size_t column, widgets::grid::GridCell& cell) {
                                      cell = cell_text(list, store, c, row, TraceColumn(column));
                                  });
    });
    // The inspector has already been drawn in this frame, so it shows a clicked message from the
    // next one on. No scroll is asked for, because a clicked row is in sight.
    if (out.clicked && *out.clicked < list.size()) select(state, list[*out.clicked], false);
}

}  // namespace

// nullopt is a key of its own, so the view without a subscription and the view of each
// subscription keep separate filters, pause and selection.
TraceViewState& view_state(TraceStore& store, std::optional<opc_engine::SubId> subscription) {
    return store.views[subscription];
}

// Holds just what decides the listing. The selection is left out, so moving it does not change the
// key.
ListKey list_key(const TraceViewState& state, std::optional<opc_engine::SubId> subscription) {
    return ListKey{state.paused, state.cutoff, subscription, state.problems_only, state.group};
}

// Asks whether the selected message is still kept, not whether it is listed: one hidden by a
// filter stays selected and explained in the inspector. An empty list leaves the selection alone.
void settle_selection(const TraceStore& store, TraceViewState& state, const std::vector<std::uint64_t>& list) {
    if (list.empty()) return;
    if (state.selected && message_of(store, *state.selected)) return;
    select(state, list.front(), false);
}

// The list runs newest first, so up means a smaller index. With 9, 7, 4 listed and 7 selected, up
// gives 9 and down gives 4; from 9, up gives nothing instead of wrapping round.
std::optional<std::uint64_t> neighbour(const std::vector<std::uint64_t>& list, std::optional<std::uint64_t> selected, bool up) {
    const auto at = position_of(list, selected);
    if (!at) return std::nullopt;
    if (up) return *at > 0 ? std::optional(list[*at - 1]) : std::nullopt;
    return *at + 1 < list.size() ? std::optional(list[*at + 1]) : std::nullopt;
}

void show(Ui& ui, std::vector<action::UiAction>& actions, std::string_view salt, TraceStore& store, std::optional<opc_engine::SubId> subscription) {
    TraceViewState& state = view_state(store, subscription);
    // Depends on the pause state but not on the group or Problems only, so choosing a group does
    // not change these counts.
    const auto counts = group_counts(store, state.paused, state.cutoff);
    ui.set_spacing({0, 0});
    toolbar(ui, store, state, subscription.has_value(), counts);
    const SeqList list = filtered_list(store, list_key(state, subscription));
    status_line(ui, store, state, subscription, list->size());
    if (list->empty()) {
        const EmptyText text = empty_text(store, state, subscription);
        widgets::empty_state(ui, tessel_ui::icons::arrow_left_right, text.title, text.body);
        return;
    }
    settle_selection(store, state, *list);
    Rect rest = ui.max_rect();
    rest.min.y = ui.cursor().y;
    const InspectorAnswers answers = inspector_panel(ui, Id::global("trace-inspector").with(salt), store, state, rest);
    apply_inspector_answers(store, state, answers, actions);
    // An arrow key pressed in the frame of a partner click is ignored, so it cannot move the
    // selection as well. The keys come before the grid so that the scroll they request is used in
    // this frame.
    if (!answers.partner_clicked) arrow_keys(ui, state, *list);
    grid(ui, rest, Id::global("trace-grid").with(salt), store, state, *list);
}

namespace {

using tessel_ui::widgets::GridColumn;
using tessel_ui::widgets::grid::CellGlyph;
using tessel_ui::widgets::grid::GridCell;
namespace icons = tessel_ui::icons;

// The entries must stand in the order of TraceColumn, because the grid's column index is cast to
// that enum. The widths add up to 736 before the summary column grows.
const std::array<GridColumn, 8> columns = {{
    {"time", std::nullopt, 114, false, false},
    {"", std::nullopt, 22, false, false},
    {"service", std::nullopt, 140, false, false},
    {"handle", std::nullopt, 62, true, false},
    {"summary", std::nullopt, 140, false, true},
    {"bytes", std::nullopt, 58, true, false},
    {"ms", std::nullopt, 44, true, false},
    {"status", std::nullopt, 156, false, false},
}};

GridCell text_cell(std::string text, tessel_ui::Colour colour) {
    GridCell cell;
    cell.text = std::move(text);
    cell.text_colour = colour;
    return cell;
}

// A good code reads "Good" in muted text with only its glyph coloured; other codes show their own
// text in the glyph's colour. A code that is neither good nor bad is drawn as a warning.
GridCell status_cell(std::uint32_t code, const tessel_ui::theme::Colours& c) {
    if (is_good(code)) {
        GridCell cell = text_cell("Good", c.text_muted);
        cell.leading = CellGlyph{std::string(icons::check_circle_2), c.good};
        return cell;
    }
    const bool bad = is_bad(code);
    GridCell cell = text_cell(opc_core::codec::text::status_code_text(code).str(), bad ? c.bad : c.warn);
    cell.leading = CellGlyph{std::string(bad ? icons::x_circle : icons::alert_triangle), cell.text_colour};
    return cell;
}

}  // namespace

std::span<const GridColumn> trace_columns() { return columns; }

// The addition runs only if the multiplication fitted, and overflow in either returns the maximum
// instead of a wrapped value. Nanoseconds are cut, not rounded: 1 s and 234,999,999 ns give 1000 +
// 234 = 1234.
std::int64_t unix_ms(const opc_engine::WallTime& wall) {
    if (wall.seconds < 0) return 0;
    std::int64_t ms = 0;
    if (__builtin_mul_overflow(wall.seconds, std::int64_t{1000}, &ms) ||
        __builtin_add_overflow(ms, std::int64_t{wall.nanos / 1'000'000}, &ms))
        return std::numeric_limits<std::int64_t>::max();
    return ms;
}

// Removes one suffix at most and returns a name with neither unchanged. The result is a view into
// the caller's text and must not outlive it; cell_text copies it at once.
std::string_view service_stem(std::optional<std::string_view> service) {
    if (!service) return "Unknown";
    std::string_view name = *service;
    if (name.ends_with("Request")) name.remove_suffix(7);
    else if (name.ends_with("Response")) name.remove_suffix(8);
    return name;
}

// The limit is tested on the unrounded value, which is why 9.96 prints with a decimal.
std::string duration_number(double ms) { return ms < 10 ? fmt::format("{:.1f}", ms) : fmt::format("{:.0f}", ms); }

// Row and summary must both be found, or the cell stays empty instead of half filled. Keep-alives
// get paler service and summary colours, so they stand back behind the other messages.
GridCell cell_text(std::span<const std::uint64_t> list, TraceStore& store, const tessel_ui::theme::Colours& c,
                   std::size_t position, TraceColumn column) {
    if (position >= list.size()) return {};
    const std::uint64_t seq = list[position];
    const MessageSummary* summary = summary_of(store, seq);
    const TraceMessage* row = message_of(store, seq);
    if (summary == nullptr || row == nullptr) return {};
    switch (column) {
        case TraceColumn::Time: return text_cell(views::format_clock_ms(unix_ms(row->wall)), c.text_muted);
        case TraceColumn::Direction:
            return is_response(*row) ? text_cell("←", c.good) : text_cell("→", c.link);
        case TraceColumn::Service: {
            GridCell cell = text_cell(std::string(service_stem(service_name(*row))), summary->keep_alive ? c.text_secondary : c.text);
            cell.suffix = is_response(*row) ? " Response" : " Request";
            cell.suffix_colour = c.text_muted;
            return cell;
        }
        case TraceColumn::Handle:
            return text_cell(summary->request_handle ? fmt::format("{}", *summary->request_handle) : std::string(), c.text_muted);
        case TraceColumn::Summary: return text_cell(summary->text, summary->keep_alive ? c.text_muted : c.text_secondary);
        case TraceColumn::Bytes:
            // Without a known wire size the column falls back to the number of decoded bytes.
            return text_cell(views::format_grouped(static_cast<double>(row->wire_size.value_or(row->bytes.size())), 0), c.text_secondary);
        case TraceColumn::Ms:
            return text_cell(row->round_trip_ms ? duration_number(*row->round_trip_ms) : std::string(), c.text_secondary);
        case TraceColumn::Status: return summary->status ? status_cell(*summary->status, c) : GridCell{};
    }
    // Reached only with a value outside the enum, which the cast in grid() would make of an index
    // past the last column.
    return {};
}

}  // namespace opc_ui::trace
