// Condition records and events as the snapshot holds them for a water plant "plc": a tank's level
// alarm waiting for an acknowledge, a station alarm acknowledged by "op1" and waiting for a
// confirm, a pump trip that is done, and a server that does not report AckedState; and the alarms
// view drawn from them in the headless harness.
#pragma once

#include "screen_lines.hpp"

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/alarms/page.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace alarms_fixture {

using opc_ui::live::ConditionRow;
using opc_ui::live::TriState;

// Canned rows come from one helper that fills the common fields, and the named rows then set the
// few that make them different. AlarmsScreen starts with a copy of those rows in its own alarms
// member, which a test may change between frames. Each run of body publishes a new immutable copy
// of alarms on the first connection and shows the view for "plc", so a change is seen at the next
// frame. The view's own state lives in the harness memory, apart from the snapshot.
inline ConditionRow condition(const char* id, const char* source, std::uint16_t severity, TriState active, TriState acked,
                              TriState confirmed, std::string message) {
    ConditionRow row;
    // The same text gives both ids: "Intake.P101.Trip" becomes the string NodeId in namespace 2
    // here and "ns=2;s=Intake.P101.Trip" as the source node.
    row.condition_id = opc_core::NodeId{2, std::string(id)};
    row.source_name = source;
    row.source_node = std::string("ns=2;s=") + id;
    row.event_type = "ExclusiveLevelAlarmType";
    row.message = std::move(message);
    // Every row gets the same event id and the same time, so neither can tell two conditions
    // apart; condition_id can.
    row.event_id = {0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f, 0x60, 0x71};
    row.time_ms = 1'767'258'307'000;  // 2026-01-01 09:05:07 UTC
    row.severity = severity;
    row.active = active;
    row.acked = acked;
    row.confirmed = confirmed;
    return row;
}

inline ConditionRow tank() {
    ConditionRow row = condition("Storage.T301.HighLevel", "Tank T-301", 850, TriState::True, TriState::False, TriState::False,
                                 "Tank T-301 level high: 4.62 m (limit 4.50 m)");
    // Agrees with the "limit 4.50 m" in the message. The other rows leave the limit at its
    // default.
    row.high_limit = 4.5;
    row.input_node = "ns=2;s=Storage.T301.Level";
    return row;
}

inline ConditionRow station() {
    ConditionRow row = condition("Devices.RTU7.CommLoss", "Remote RTU-7", 650, TriState::True, TriState::True, TriState::False,
                                 "Remote RTU-7 communication lost (radio)");
    row.condition_name = "CommLoss";
    row.client_user_id = "op1";
    row.comment = "radio mast checked";
    return row;
}

inline ConditionRow pump() {
    return condition("Intake.P101.Trip", "Pump P-101", 450, TriState::False, TriState::True, TriState::True, "Pump P-101 tripped");
}

// NotReported is a third value beside True and False, so this row has no answer for any of the
// three states, which is not the same as being inactive or unacknowledged.
inline ConditionRow quiet_server() {
    return condition("Dosing.Flow.Low", "Dosing line", 100, TriState::NotReported, TriState::NotReported,
                     TriState::NotReported, "Dosing flow low");
}

inline opc_ui::live::AlarmSubscription subscription() {
    opc_ui::live::AlarmSubscription sub;
    sub.notifier = "i=2253";
    sub.notifier_label = "Server";
    sub.state = 1;
    sub.sub_id = opc_engine::SubId{7};
    // The third member is empty for a field without an error; HighLimit carries a status name
    // there, so the list holds both kinds.
    sub.filter_fields = {{"EventId", "BaseEventType", std::nullopt}, {"Severity", "BaseEventType", std::nullopt},
                         {"HighLimit", "LimitAlarmType", "Bad_NodeIdUnknown"}};
    return sub;
}

// The marker is cast as a raw number without a check. Marker 0 makes an alarm event; any other
// number gets the type RefreshStartEventType, whatever marker it is. The row is handed out as
// const, so everything a test needs must be passed in here.
inline std::shared_ptr<const opc_ui::live::EventRow> event(std::string source, std::uint16_t severity, std::uint8_t marker,
                                                           std::string message, std::string state = {}) {
    auto row = std::make_shared<opc_ui::live::EventRow>();
    row->source_name = std::move(source);
    row->severity = severity;
    row->marker = static_cast<opc_ui::live::EventMarker>(marker);
    row->message = std::move(message);
    row->state_text = std::move(state);
    row->event_type = marker == 0 ? "ExclusiveLevelAlarmType" : "RefreshStartEventType";
    row->time_ms = 1'767'258'307'000;
    return row;
}

struct AlarmsScreen {
    tessel_ui::testing::Harness harness;
    opc_ui::live::Snapshot snapshot;
    std::vector<opc_ui::action::UiAction> actions;
    opc_ui::live::AlarmsSnapshot alarms;

    explicit AlarmsScreen(tessel_ui::testing::HarnessOptions options = {}) : harness(options) {
        alarms.conditions = {tank(), station(), pump(), quiet_server()};
        alarms.subscription = subscription();
        connection().id = "plc";
        connection().name = "Line 3 PLC";
        connection().is_connected = true;
    }
    // Creates the connection on first use. Only the constructor sets its id, name and connected
    // flag, so a connection made again after a test has emptied the list would not be "plc".
    opc_ui::live::ConnSnapshot& connection() {
        if (snapshot.connections.empty()) snapshot.connections.emplace_back();
        return snapshot.connections.front();
    }
    // The function keeps a pointer to this screen, so the screen must stay where it was
    // constructed; a copy's body would still draw the first one.
    const std::function<void(tessel_ui::Ui&)> body = [this](tessel_ui::Ui& ui) {
        connection().alarms = std::make_shared<const opc_ui::live::AlarmsSnapshot>(alarms);
        opc_ui::alarms::show(ui, snapshot, actions, "plc");
    };
    void draw() {
        harness.frame(body);
        harness.frame(body);  // the second frame lays out with the widths the first one measured
    }
    void click(ImVec2 at) { harness.click(at, body); }
    // Inserts a default state when none is stored yet, so a test can set up the view before its
    // first draw.
    opc_ui::alarms::AlarmsViewState& state() {
        return harness.ctx().memory().get_or_insert(opc_ui::alarms::alarms_state_id("plc"),
                                                    opc_ui::alarms::AlarmsViewState{});
    }
    // Every line the user reads on the screen, without blanks and icon glyphs.
    std::vector<std::string> lines() const { return opc_ui_test::screen_lines(harness); }
    bool reads(std::string_view squeezed_text) const { return opc_ui_test::screen_reads(harness, squeezed_text); }
    std::string all_text() const { return opc_ui_test::screen_text(harness); }
};

}  // namespace alarms_fixture
