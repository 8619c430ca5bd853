// The alarms and events view of one connection: the retained conditions with the inspector of the
// selected one, the log of received events, and the event filter the engine subscribed with. It
// reads the frame's snapshot and hands every request on as a queued action.
//
// The strips of the view above its tables: the toolbar (the two tabs, the Event filter toggle and
// the ConditionRefresh button), the notice about a refused subscription or a failed refresh, the
// event filter strip, and the count lines over each tab.
//
// The body of the condition inspector: the fields the event subscription delivered for the
// selected condition, what its state means, and the Acknowledge or Confirm step with an optional
// comment. A press queues one request; nothing here talks to the server. Its texts: what state a
// condition is in, which step it waits for, its EventId in hex, and the notes beside and after the
// Acknowledge and Confirm buttons.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/live/alarm_rows.hpp>
#include <opc_ui/live/snapshot.hpp>

#include <opc_core/node_id.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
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

// --- The strips above the tables

struct ToolbarInput {
    std::string_view conn;
    const live::AlarmsSnapshot* alarms = nullptr;
    bool connected = false;
};

void toolbar(tessel_ui::Ui& ui, const ToolbarInput& in, AlarmsViewState& state, std::vector<action::UiAction>& actions);

// The one notice the view shows, if any: the refused subscription before the failed refresh.
struct AlarmsNotice {
    std::uint8_t icon = 0;  // as the icon and label rows count them
    std::string title;
    std::string body;
};
std::optional<AlarmsNotice> alarms_notice(const live::AlarmSubscription& subscription);
void notice(tessel_ui::Ui& ui, const AlarmsNotice& notice);

void filter_strip(tessel_ui::Ui& ui, const live::AlarmSubscription& subscription);

// "ConditionRefresh running" and the like; empty while no refresh was asked.
std::string refresh_status(const live::AlarmSubscription& subscription);
// "2 unacknowledged · 1 active": conditions that do not report a state count in neither.
std::string condition_counts(const live::AlarmsSnapshot& alarms);
// "subscription 7 · EventNotifier on i=2253 (Server) · newest received first", ending in
// " · the last {kept} of {received}" once older events were dropped.
std::string events_caption(const live::AlarmsSnapshot& alarms);

void conditions_header(tessel_ui::Ui& ui, const live::AlarmsSnapshot& alarms);
void events_header(tessel_ui::Ui& ui, const live::AlarmsSnapshot& alarms);

// --- The condition inspector

// A paragraph at 13 px in `colour`, inside margins of 12 left and right, 10 above and 8 below.
void lead_paragraph(tessel_ui::Ui& ui, std::string_view text, tessel_ui::Colour colour);

// What the inspector needs of the connection.
struct ConnectionSummary {
    std::string_view id;
    bool read_only = false;
    bool no_session = false;
};

struct ConditionDetails {
    const live::ConditionRow* row = nullptr;
    std::string_view condition_id_text;  // "ns=2;s=Storage.T301.HighLevel"
    ConnectionSummary connection;
};

// Draws the body; the comment is the alarms view's, and is emptied once a request is queued.
void condition_details(tessel_ui::Ui& ui, const ConditionDetails& in, std::string& comment,
                       std::vector<action::UiAction>& actions);

// The foot: `left` at 11 px muted, `right` at 11 px monospace muted against the right edge.
void inspector_foot(tessel_ui::Ui& ui, std::string_view left, std::string_view right);

// Lower-case hex, two digits a byte, no separators; empty for no bytes.
std::string hex_bytes(std::span<const std::uint8_t> bytes);

// What the user can do next with a condition. Acknowledge is offered whenever AckedState is not
// true, also when the server does not report it; Confirm only once acknowledged and unconfirmed.
enum class AckStep : std::uint8_t { Acknowledge, Confirm, Done };

AckStep ack_step(const live::ConditionRow& row);

// The two-state field at 12.5 px monospace: "Active /Id true" (the word in the keyword colour),
// "Inactive /Id false", or "not reported", all else muted.
tessel_ui::TextJob state_text(live::TriState value, std::string_view true_text, std::string_view false_text,
                              const tessel_ui::theme::Colours& colours);

// " by {user}", or nothing when no user is known.
std::string by_user(const live::ConditionRow& row);
// "Acknowledged by op1. Stays retained while active." and the like, once nothing is left to do.
std::string done_text(const live::ConditionRow& row);
// "Acknowledge i=9111 · EventId 0a1b2c3d…": at most 8 hex digits of the EventId.
std::string ack_note(std::string_view label, std::string_view method, std::span<const std::uint8_t> event_id);

}  // namespace opc_ui::alarms
