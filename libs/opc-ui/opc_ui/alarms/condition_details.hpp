// The body of the condition inspector: the fields the event subscription delivered for the
// selected condition, what its state means, and the Acknowledge or Confirm step with an optional
// comment. A press queues one request; nothing here talks to the server.
//
// The texts of the condition inspector: what state a condition is in, which step it waits for,
// its EventId in hex, and the notes beside and after the Acknowledge and Confirm buttons.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/live/alarm_rows.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::alarms {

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
