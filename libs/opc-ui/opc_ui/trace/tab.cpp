#include <opc_ui/trace/tab.hpp>

#include <opc_ui/trace/list_view.hpp>
#include <opc_ui/trace/live_feed.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

namespace opc_ui::trace {

TraceState& follow_trace(const live::LiveLink& live, TraceStates& states, std::string_view conn_id) {
    auto found = states.find(conn_id);
    if (found == states.end()) found = states.emplace(std::string(conn_id), TraceState{}).first;
    TraceState& state = found->second;
    const live::LiveEntry* entry = live.entry(conn_id);
    if (!entry || !live.shared) return state;  // the copy stays as it was
    live.shared->read([&](const opc_engine::engine::shared::State& engine) {
        const opc_engine::engine::shared::ConnRecord* record = engine.connection(entry->conn);
        if (!record) return;  // not yet, or no longer: the copy stays as it was
        if (state.followed && *state.followed != entry->conn) restart(state.store);
        state.followed = entry->conn;
        feed_from_record(state.store, *record);
    });
    return state;
}

void forget_trace(TraceStates& states, std::string_view conn_id) {
    if (const auto found = states.find(conn_id); found != states.end()) states.erase(found);
}

void trace_tab(tessel_ui::Ui& ui, const TracePage& page, std::vector<UiAction>& queue, std::string_view conn_id,
               std::optional<opc_engine::SubId> subscription) {
    if (!page.live || !page.live->shared || !page.states) {
        tessel_ui::widgets::empty_state(ui, tessel_ui::icons::arrow_left_right, "No wire traffic",
                                        "This is the fixture: no session sends or receives messages. Run without "
                                        "OPC_UI_FIXTURE to see the bench simulator's trace.");
        return;
    }
    TraceState& state = follow_trace(*page.live, *page.states, conn_id);
    show(ui, queue, conn_id, state.store, subscription);
}

}  // namespace opc_ui::trace
