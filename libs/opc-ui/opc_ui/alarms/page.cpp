/*
 * Draws one connection's alarms view for a frame out of the live snapshot. The entry point loads
 * the view state from the toolkit's memory, draws the strips and then one of the two tabs, and
 * puts the state back at the end. The conditions tab settles which condition is selected before it
 * draws anything about it: first the inspector, then the grid in the area the inspector leaves.
 * Requests to the server are not sent from here but collected in the actions list handed down to
 * the toolbar and the inspector.
 */
#include <opc_ui/alarms/page.hpp>

#include <opc_ui/alarms/grids.hpp>

#include <opc_core/nodeid/text.hpp>

#include <tessel_ui/focus.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/keys.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::alarms {
namespace {

namespace icons = tessel_ui::icons;
namespace widgets = tessel_ui::widgets;
using tessel_ui::Id;
using tessel_ui::Rect;
using tessel_ui::Ui;

// Both pointers are borrowed from the snapshot for one call of show. The tabs and the inspector
// dereference them unchecked, so show has to return before it builds this with a null.
struct ViewInput {
    const live::ConnSnapshot* conn = nullptr;
    const live::AlarmsSnapshot* alarms = nullptr;
};

// The arrow keys move the selection unless a widget has the keyboard; the presses are consumed.
std::size_t arrow_moved(Ui& ui, std::size_t index, std::size_t count) {
    if (!tessel_ui::page_keys_free(ui.ctx())) return index;
    auto& keys = ui.ctx().keys();
    // Both keys are consumed before either is tested, so Up and Down in the same frame cancel out,
    // and a press at the first or last row is used up without wrapping.
    const bool up = keys.consume(tessel_ui::mods::none, tessel_ui::Key::Up);
    const bool down = keys.consume(tessel_ui::mods::none, tessel_ui::Key::Down);
    if (up && !down && index > 0) return index - 1;
    // Adding to the index instead of subtracting from the count avoids unsigned wrap at a count of
    // 0. With 3 rows, Down moves 1 to 2; at 2 the test 3 < 3 fails and the index stays.
    if (down && !up && index + 1 < count) return index + 1;
    return index;
}

std::uint32_t subscription_number(const live::AlarmsSnapshot& alarms) {
    return alarms.subscription ? alarms.subscription->sub_id.value : 0;
}

void inspector(Ui& pane, Id panel_id, const ViewInput& in, const live::ConditionRow& row, AlarmsViewState& state,
               std::vector<action::UiAction>& actions) {
    const std::string id_text = opc_core::nodeid::text::node_id_text(row.condition_id);
    // The details point at the row and view id_text, so both have to stay alive until the frame
    // call below has drawn the body.
    const ConditionDetails details{&row, id_text,
                                   {in.conn->id, in.conn->guard == live::Guard::ReadOnly, !in.conn->is_connected}};
    const std::string foot = fmt::format("From subscription {} · Alarms", subscription_number(*in.alarms));
    widgets::inspector::frame(
        pane, panel_id, {row.source_name, row.event_type, id_text},
        [&](Ui& body) { condition_details(body, details, state.comment, actions); },
        [&](Ui& footer) { inspector_foot(footer, foot, row.source_node); });
}

void conditions_tab(Ui& ui, const ViewInput& in, AlarmsViewState& state, std::vector<action::UiAction>& actions) {
    const auto& conditions = in.alarms->conditions;
    conditions_header(ui, *in.alarms);
    // Row 0 is the fallback of selection_index even for an empty list, so this return is what
    // keeps the indexing below in range. It leaves the selection and the comment as they were.
    if (conditions.empty()) {
        widgets::empty_state(ui, icons::bell, "No retained conditions",
                             "The server has no alarm that is active or waits for an acknowledge.");
        return;
    }
    // The selection is stored as an id and turned into an index anew each frame, so it follows its
    // condition when rows are added or removed above it.
    std::size_t index = arrow_moved(ui, selection_index(conditions, state.selected), conditions.size());
    const live::ConditionRow& row = conditions[index];
    // A comment typed for one condition must not go out with another. This has to run before the
    // inspector, which shows the comment and can queue it; an empty inspected id differs from any
    // row and clears it too.
    if (state.inspected != row.condition_id) {
        state.comment.clear();
        state.inspected = row.condition_id;
    }
    const Id panel_id = Id::global("cond-inspector").with(in.conn->id);
    const Rect rest = widgets::inspector::panel(ui, panel_id, [&](Ui& pane) { inspector(pane, panel_id, in, row, state, actions); });
    widgets::GridOutput out;
    ui.child(rest, [&](Ui& area) { out = conditions_grid(area, Id::global("alarms-grid").with(in.conn->id), conditions, index); });
    // A click counts from the next frame on, as the inspector and the grid have already been drawn
    // with the old index.
    if (out.clicked && *out.clicked < conditions.size()) index = *out.clicked;
    // Stored without a click as well, so a first row chosen as the fallback becomes a real
    // selection and is kept when another condition later takes its place at the top.
    state.selected = conditions[index].condition_id;
}

void event_tab(Ui& ui, const ViewInput& in) {
    events_header(ui, *in.alarms);
    if (in.alarms->events.empty()) {
        widgets::empty_state(ui, icons::list, "No events yet",
                             "Events the filter lets through appear here as the server sends them.");
        return;
    }
    const Rect rest{ui.cursor(), ui.max_rect().max};
    ui.child(rest, [&](Ui& area) { event_log_grid(area, Id::global("events-grid").with(in.conn->id), in.alarms->events); });
}

}  // namespace

Id alarms_state_id(std::string_view conn) { return Id::global("alarms-tab").with(conn); }

std::size_t selection_index(std::span<const live::ConditionRow> conditions, const std::optional<opc_core::NodeId>& selected) {
    if (!selected) return 0;
    const auto found = std::ranges::find(conditions, *selected, &live::ConditionRow::condition_id);
    return found == conditions.end() ? 0 : static_cast<std::size_t>(found - conditions.begin());
}

void show(Ui& ui, const live::Snapshot& snapshot, std::vector<action::UiAction>& actions, std::string_view conn) {
    const live::ConnSnapshot* row = snapshot.connection(conn);
    if (!row || !row->alarms) return;
    const ViewInput in{row, row->alarms.get()};
    tessel_ui::Memory& memory = ui.ctx().memory();
    // This is a local copy: changes made by the toolbar and the tabs last only through the put at
    // the end, so a return added in between would lose them.
    AlarmsViewState state = memory.get_or_insert(alarms_state_id(conn), AlarmsViewState{});
    ui.set_spacing({0, 0});
    // Runs before the tab and the filter flag are read, so a change the toolbar makes to them
    // shows in this same frame.
    toolbar(ui, {conn, in.alarms, row->is_connected}, state, actions);
    if (in.alarms->subscription) {
        if (const auto n = alarms_notice(*in.alarms->subscription)) notice(ui, *n);
        if (state.filter_shown) filter_strip(ui, *in.alarms->subscription);
    }
    if (state.tab == AlarmsTab::EventLog) event_tab(ui, in);
    else conditions_tab(ui, in, state, actions);
    memory.put(alarms_state_id(conn), std::move(state));
}

}  // namespace opc_ui::alarms
