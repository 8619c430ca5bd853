// The alarms and events view of one connection: the retained conditions with the inspector of the
// selected one, the log of received events, and the event filter the engine subscribed with. It
// reads the frame's snapshot and hands every request on as a queued action.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/live/snapshot.hpp>

#include <opc_core/node_id.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::alarms {

enum class AlarmsTab : std::uint8_t { Conditions = 0, EventLog = 1 };

// Kept per connection in the toolkit's widget memory, so it survives tab switches but not a restart.
struct AlarmsViewState {
    std::string comment;                       // the inspector's comment field
    std::optional<opc_core::NodeId> selected;  // the selected condition, by its ConditionId
    std::optional<opc_core::NodeId> inspected; // the condition the comment belongs to
    AlarmsTab tab = AlarmsTab::Conditions;
    bool filter_shown = false;
};

// The memory id of a connection's view state.
tessel_ui::Id alarms_state_id(std::string_view conn);

// The index of the first condition with the `selected` ConditionId; 0 when none matches.
std::size_t selection_index(std::span<const live::ConditionRow> conditions, const std::optional<opc_core::NodeId>& selected);

// Draws the view of connection `conn`; nothing when the snapshot has no such connection or it
// keeps no alarm state.
void show(tessel_ui::Ui& ui, const live::Snapshot& snapshot, std::vector<action::UiAction>& actions, std::string_view conn);

}  // namespace opc_ui::alarms
