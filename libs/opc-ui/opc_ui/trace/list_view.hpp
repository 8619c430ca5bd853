// The trace list: every OPC UA message of one connection's session or of one loaded recording,
// newest first, under a toolbar that filters and pauses it and a status line, with the selected
// message explained in the inspector docked beside or below. It reads and updates its store and
// queues the copies and decoder requests for the dispatcher; it never talks to the engine.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/trace/trace_store.hpp>

#include <tessel_ui/ui.hpp>

#include <optional>
#include <string_view>
#include <vector>

namespace opc_ui::trace {

// The view state of one view of the store, made with its defaults when missing.
TraceViewState& view_state(TraceStore& store, std::optional<opc_engine::SubId> subscription);

// What a view lists: its filters, and a subscription view's subscription.
ListKey list_key(const TraceViewState& state, std::optional<opc_engine::SubId> subscription);

// Selects the newest listed message when nothing kept is selected; another selection clears the
// selected field.
void settle_selection(const TraceStore& store, TraceViewState& state, const std::vector<std::uint64_t>& list);

// The entry before (up, the newer message) or after (down) the selected one; none at the ends or
// when the selected message is not listed.
std::optional<std::uint64_t> neighbour(const std::vector<std::uint64_t>& list, std::optional<std::uint64_t> selected, bool up);

// Draws the page; `salt` makes the widget ids "trace-grid" and "trace-inspector" unique per store.
void show(tessel_ui::Ui& ui, std::vector<UiAction>& actions, std::string_view salt, TraceStore& store,
          std::optional<opc_engine::SubId> subscription);

}  // namespace opc_ui::trace
