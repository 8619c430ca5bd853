// The body of the condition inspector: the fields the event subscription delivered for the
// selected condition, what its state means, and the Acknowledge or Confirm step with an optional
// comment. A press queues one request; nothing here talks to the server.
#pragma once

#include <opc_ui/actions/ui_action.hpp>
#include <opc_ui/live/alarm_rows.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/ui.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::alarms {

// A paragraph at 13 px in `colour`, inside margins of 12 left and right, 10 above and 8 below.
void lead_paragraph(tessel_ui::Ui& ui, std::string_view text, tessel_ui::Colour colour);

}  // namespace opc_ui::alarms

namespace opc_ui::alarms {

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
                       std::vector<UiAction>& actions);

// The foot: `left` at 11 px muted, `right` at 11 px monospace muted against the right edge.
void inspector_foot(tessel_ui::Ui& ui, std::string_view left, std::string_view right);

}  // namespace opc_ui::alarms
