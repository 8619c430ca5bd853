#include <opc_ui/trace/list_view.hpp>

#include <opc_ui/trace/grid_rows.hpp>
#include <opc_ui/trace/list_toolbar.hpp>
#include <opc_ui/trace/message_facts.hpp>
#include <opc_ui/trace/trace_filter.hpp>
#include <opc_ui/trace/trace_inspector.hpp>

#include <tessel_ui/focus.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/keys.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/grid.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <algorithm>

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

EmptyText empty_text(const TraceStore& store, const TraceViewState& state, std::optional<opc_engine::SubId> subscription) {
    if (store.messages.messages().empty())
        return {"No messages yet", "The service calls of this session appear here as the engine sends and receives them."};
    if (subscription && !state.problems_only)
        return {"No Publish traffic for this subscription",
                "Its PublishResponses and the acknowledgements in PublishRequests are listed here."};
    return {"No messages match", "Clear the filters or turn off Problems only."};
}

std::optional<std::size_t> position_of(const std::vector<std::uint64_t>& list, std::optional<std::uint64_t> seq) {
    if (!seq) return std::nullopt;
    const auto it = std::ranges::find(list, *seq);
    if (it == list.end()) return std::nullopt;
    return std::size_t(it - list.begin());
}

void select(TraceViewState& state, std::uint64_t seq, bool scroll) {
    if (state.selected != seq) state.selected_field.reset();
    state.selected = seq;
    if (scroll) state.scroll_to = seq;
}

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
    const bool up = keys.consume(tessel_ui::mods::none, tessel_ui::Key::Up);
    const bool down = keys.consume(tessel_ui::mods::none, tessel_ui::Key::Down);
    if (up == down) return;
    if (const auto next = neighbour(list, state.selected, up)) select(state, *next, true);
}

void grid(Ui& ui, const Rect& area, Id grid_id, TraceStore& store, TraceViewState& state, const std::vector<std::uint64_t>& list) {
    const auto& c = ui.colours();
    const std::optional<std::size_t> scroll = position_of(list, state.scroll_to);
    state.scroll_to.reset();
    widgets::GridOutput out;
    ui.child(area, [&](Ui& inside) {
        out = widgets::grid::show(inside, grid_id, grid_id.with("scroll"), trace_columns(), list.size(), position_of(list, state.selected),
                                  scroll, false, [&](std::size_t row, std::size_t column, widgets::grid::GridCell& cell) {
                                      cell = cell_text(list, store, c, row, TraceColumn(column));
                                  });
    });
    if (out.clicked && *out.clicked < list.size()) select(state, list[*out.clicked], false);
}

}  // namespace

TraceViewState& view_state(TraceStore& store, std::optional<opc_engine::SubId> subscription) {
    return store.views[subscription];
}

ListKey list_key(const TraceViewState& state, std::optional<opc_engine::SubId> subscription) {
    return ListKey{state.paused, state.cutoff, subscription, state.problems_only, state.group};
}

void settle_selection(const TraceStore& store, TraceViewState& state, const std::vector<std::uint64_t>& list) {
    if (list.empty()) return;
    if (state.selected && message_of(store, *state.selected)) return;
    select(state, list.front(), false);
}

std::optional<std::uint64_t> neighbour(const std::vector<std::uint64_t>& list, std::optional<std::uint64_t> selected, bool up) {
    const auto at = position_of(list, selected);
    if (!at) return std::nullopt;
    if (up) return *at > 0 ? std::optional(list[*at - 1]) : std::nullopt;
    return *at + 1 < list.size() ? std::optional(list[*at + 1]) : std::nullopt;
}

void show(Ui& ui, std::vector<UiAction>& actions, std::string_view salt, TraceStore& store, std::optional<opc_engine::SubId> subscription) {
    TraceViewState& state = view_state(store, subscription);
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
    if (!answers.partner_clicked) arrow_keys(ui, state, *list);
    grid(ui, rest, Id::global("trace-grid").with(salt), store, state, *list);
}

}  // namespace opc_ui::trace
