// The bench's simulated alarms: the two records as a run starts, the EventIds, the events they
// produce, the tank alarm following the level with its hysteresis, and the condition methods
// with their refusals.
#include <opc_engine_testing/sim_fixture.hpp>

#include <opc_engine/sim/alarms.hpp>

#include <ua/server/service_config.hpp>
#include <ua/wire/error.hpp>

#include <gtest/gtest.h>

namespace {

using namespace opc_engine::sim;
using namespace opc_engine::sim::alarms;
using opc_core::LocalizedText;
using opc_core::NodeId;
using opc_core::Value;
using opc_core::Variant;

// Times are in milliseconds, so 145'000 means 145 seconds after the start. The tests choose a tank
// level by choosing a time, and the levels noted here hold only for these exact values.
constexpr std::int64_t alarms_t0 = 1'700'000'000'000;      // level 6.94 m
constexpr std::int64_t high = alarms_t0 + 145'000;          // level 7.10 m
// 6.997 m lies between the clearing level of 6.98 m and the limit of 7.00 m. Here the alarm's
// state depends on what it was before, which is what the hysteresis test needs.
constexpr std::int64_t band = alarms_t0 + 593'750;          // level 6.997 m, falling
constexpr std::int64_t below = alarms_t0 + 619'500;         // level 6.969 m

// Reads two digits for each byte, so "5f10" becomes the bytes 5f and 10. The text needs an even
// number of digits, since a lone last digit would become a byte of its own.
opc_core::ByteString hex(const std::string& text) {
    opc_core::ByteString out;
    for (std::size_t i = 0; i < text.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    return out;
}

TEST(SimAlarms, ARunStartsWithTheStationAlarmAndTheTankByItsLevel) {
    // The rows show what each mode does: 2 goes by the level, 1 raises the alarm even at 6.94 m,
    // and 0 keeps it normal even at 7.10 m.
    struct Case {
        std::uint8_t mode;
        std::int64_t at;
        bool active;
        const char* message;
    };
    // The message follows the alarm's state but quotes the real level. A forced alarm therefore
    // says "level high" with 6.94 m, which is under the limit it names.
    const std::vector<Case> cases{
        {2, alarms_t0, false, "Tank T-301 level back to normal: 6.94 m"},
        {2, high, true, "Tank T-301 level high: 7.10 m (limit 7.00 m)"},
        {1, alarms_t0, true, "Tank T-301 level high: 6.94 m (limit 7.00 m)"},
        {0, high, false, "Tank T-301 level back to normal: 7.10 m"},
    };
    for (const auto& c : cases) {
        auto state = new_alarms(c.mode, c.at);
        std::lock_guard guard(state->lock);
        ASSERT_EQ(state->alarms.size(), 2u);
        const SimAlarm& tank = state->alarms[0];
        EXPECT_EQ(tank.active, c.active) << int(c.mode);
        // A tank alarm that starts normal has nothing left to acknowledge or confirm, so both
        // flags start true and it is not retained. One that starts raised has all of this the
        // other way round.
        EXPECT_EQ(tank.acked, !c.active);
        EXPECT_EQ(tank.confirmed, !c.active);
        EXPECT_EQ(tank.retain, c.active);
        EXPECT_EQ(tank.message, c.message);
        EXPECT_EQ(tank.mode, c.mode);
        EXPECT_EQ(tank.time, datetime_ticks(c.at));
        const SimAlarm& station = state->alarms[1];
        // The station alarm starts raised and untouched in every row, whatever the mode and time
        // given for the tank.
        EXPECT_TRUE(station.active && !station.acked && !station.confirmed && station.retain);
        EXPECT_EQ(station.message, "Remote RTU-7 communication lost (radio)");
        // Ticks are 100 ns long, so a millisecond has 10'000 of them. The station alarm is 372 s
        // older than the tank's, which makes 3'720'000'000 ticks, too many for 32 bits.
        EXPECT_EQ(tank.time - station.time, std::int64_t{372'000} * 10'000);
        EXPECT_EQ(station.condition, (NodeId{2, std::string("Devices.RTU7.CommLoss")}));
        EXPECT_EQ(station.source, (NodeId{2, std::string("Devices.RTU7")}));
    }
}

TEST(SimAlarms, EventIdsMixTheCounterWithTheRunsSeed) {
    auto state = new_alarms(2, alarms_t0);
    // Counter values 1 and 2, figures worked out apart from this code.
    EXPECT_EQ(state->alarms[0].event_id, hex("5f10bc0cc82fe16e62b5f719de771dc5"));
    EXPECT_EQ(state->alarms[1].event_id, hex("db46e2f38526d4392d0cc3c5a0c83fcd"));
    // The two records used up counters 1 and 2, the tank first, so the next event will take 3.
    EXPECT_EQ(state->next_event.load(), 3u);
    // Both ids here come from counter 1, so only the start time, one millisecond later, can make
    // them differ.
    EXPECT_NE(new_alarms(2, alarms_t0 + 1)->alarms[0].event_id, state->alarms[0].event_id);
    std::set<opc_core::ByteString> seen;
    // The set drops duplicates, so a size of 1000 means that no id came twice.
    for (int i = 0; i < 1000; ++i) seen.insert(next_event_id(*state));
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(SimAlarms, EventsCarryTheConditionsFields) {
    // The run starts with the level above the limit, so the tank record is already raised and its
    // event carries the texts of an active alarm.
    auto state = new_alarms(2, high);
    std::lock_guard guard(state->lock);
    const auto tank = alarm_event(state->alarms[0], *state);
    const auto station = alarm_event(state->alarms[1], *state);
    // The two alarms have different event types, in line with the HighLimit field that only the
    // tank's event has.
    EXPECT_EQ(tank.event_type, ua::server::ns0(9482));
    EXPECT_EQ(station.event_type, ua::server::ns0(10637));
    // The ConditionId is the condition's own node, not its source.
    EXPECT_EQ(tank.condition_id, (NodeId{2, std::string("Storage.T301.LevelHigh")}));
    EXPECT_EQ(tank.source_node, (NodeId{2, std::string("Storage.T301")}));
    // A path such as "ActiveState/Id" holds the plain boolean behind the state's text. TrueState
    // and FalseState are fixed labels and not the present state: AckedState reads "Unacknowledged"
    // while its TrueState reads "Acknowledged".
    const std::vector<std::pair<std::string, Value>> fields{
        {"SourceName", Variant(opc_core::NullableString("Tank T-301"))},
        {"Severity", Variant(std::uint16_t{700})},
        {"ConditionName", Variant(opc_core::NullableString("LevelHigh"))},
        {"Message", Variant(LocalizedText{std::string(), std::string("Tank T-301 level high: 7.10 m (limit 7.00 m)")})},
        {"Retain", Variant(true)},
        {"ActiveState", Variant(LocalizedText{std::string(), std::string("Active")})},
        {"ActiveState/Id", Variant(true)},
        {"AckedState", Variant(LocalizedText{std::string(), std::string("Unacknowledged")})},
        {"AckedState/TrueState", Variant(LocalizedText{std::string(), std::string("Acknowledged")})},
        {"ConfirmedState/FalseState", Variant(LocalizedText{std::string(), std::string("Unconfirmed")})},
        {"EnabledState/Id", Variant(true)},
        {"ActiveState/TransitionTime", Variant(opc_core::DateTime{datetime_ticks(high)})},
        {"InputNode", Variant(NodeId{2, std::string("Storage.T301.Level")})},
        {"HighLimit", Variant(7.0)},
        {"Time", Variant(opc_core::DateTime{datetime_ticks(high)})},
    };
    for (const auto& [name, value] : fields) EXPECT_EQ(tank.fields.at(name), value) << name;
    // The field must be absent altogether, not present with an empty value.
    EXPECT_FALSE(station.fields.contains("HighLimit"));
    EXPECT_EQ(station.fields.at("InputNode"), Value(Variant(NodeId{2, std::string("Devices.RTU7.OutletFlow")})));
    EXPECT_EQ(station.fields.at("Severity"), Value(Variant(std::uint16_t{600})));
}

TEST(SimAlarms, TheTankAlarmFollowsTheLevelWithItsHysteresis) {
    // At 6.94 m the alarm starts normal, so the first change to come is a raise.
    auto state = new_alarms(2, alarms_t0);
    EXPECT_FALSE(follow_tank_level(*state, alarms_t0 + 41'250));  // 6.983 m: below the limit, still normal
    // An event is returned only when the state changes; otherwise the result is empty, as in the
    // call above.
    auto raised = follow_tank_level(*state, high);
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->fields.at("Message"),
              Value(Variant(LocalizedText{std::string(), std::string("Tank T-301 level high: 7.10 m (limit 7.00 m)")})));
    {
        // The guard ends with this block, before follow_tank_level works on the record again.
        std::lock_guard guard(state->lock);
        const SimAlarm& tank = state->alarms[0];
        // The record started acknowledged and confirmed. A new raise must undo both, so that an
        // operator has to answer this one.
        EXPECT_TRUE(tank.active && !tank.acked && !tank.confirmed && tank.retain);
        EXPECT_EQ(tank.time, datetime_ticks(high));
    }
    EXPECT_FALSE(follow_tank_level(*state, band));  // 6.997 m: stays raised above 6.98
    auto cleared = follow_tank_level(*state, below);
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->fields.at("Message"),
              Value(Variant(LocalizedText{std::string(), std::string("Tank T-301 level back to normal: 6.97 m")})));
    {
        std::lock_guard guard(state->lock);
        EXPECT_FALSE(state->alarms[0].active);
        EXPECT_TRUE(state->alarms[0].retain);  // not yet acknowledged and confirmed
        // The mode is changed on the live record, and the next call must obey it without the
        // alarms being built anew.
        state->alarms[0].mode = 0;
    }
    // A held alarm does not follow the level.
    EXPECT_FALSE(follow_tank_level(*state, high + 900'000));
}

TEST(SimAlarms, ConditionMethodsCheckTheirConditionAndState) {
    sim_test::Plant p(alarms_t0);
    auto& manager = *p.alarm_methods;
    const ua::server::RequestContext operator_user{NodeId{1, std::string("session-1")}, "bench-user"};
    const NodeId station{2, std::string("Devices.RTU7.CommLoss")};
    // The lock is held only while the id is copied. It is free again before the manager is called,
    // which changes this same record.
    auto current_id = [&] {
        std::lock_guard guard(p.alarms->lock);
        return p.alarms->alarms[1].event_id;
    };
    // Builds a request with the event id first and the comment second, the order the methods
    // expect. One request goes in, so the answer is at index 0.
    auto call = [&](std::uint32_t method, const NodeId& condition, opc_core::ByteString id, Variant comment) {
        ua::wire::CallMethodRequest request;
        request.object_id = condition;
        request.method_id = ua::server::ns0(method);
        request.input_arguments = std::vector<Value>{Variant(opc_core::NullableByteString(std::move(id))), comment};
        const std::vector<ua::wire::CallMethodRequest> items{request};
        return manager.call(operator_user, p.space(), items).at(0);
    };
    const Variant seen(LocalizedText{std::string(), std::string("seen")});
    struct Case {
        const char* what;
        std::uint32_t method;
        // False sends the two bytes 1 and 2 instead of the alarm's present event id.
        bool current;
        NodeId condition;
        Variant comment;
        std::uint32_t status;
    };
    // The rows share one station record and their order matters. Confirming is refused until the
    // acknowledgement has succeeded, and the "again" rows need the success before them. Moving a
    // row changes the status it should expect.
    const std::vector<Case> cases{
        {"confirm before acknowledge", 9113, true, station, seen, ua::status::Bad_InvalidState},
        {"a stale event id", 9111, false, station, seen, ua::status::Bad_EventIdUnknown},
        {"an unknown condition", 9111, true, NodeId{2, std::string("Nowhere")}, seen, ua::status::Bad_NodeIdUnknown},
        {"a comment of another type", 9111, true, station, Variant(1.0), ua::status::Bad_InvalidArgument},
        {"acknowledge", 9111, true, station, seen, ua::status::Good},
        {"acknowledge again", 9111, true, station, seen, ua::status::Bad_ConditionBranchAlreadyAcked},
        {"add a comment", 9029, true, station, Variant(LocalizedText{std::string(), std::string("radio down")}),
         ua::status::Good},
        {"confirm", 9113, true, station, seen, ua::status::Good},
        {"confirm again", 9113, true, station, seen, ua::status::Bad_ConditionBranchAlreadyConfirmed},
    };
    for (const auto& c : cases) {
        // The id is read anew for each row because every accepted call replaces it. An id kept
        // from before the acknowledgement would be refused as unknown in the rows that follow.
        const auto before = current_id();
        const auto result = call(c.method, c.condition, c.current ? before : opc_core::ByteString{1, 2}, c.comment);
        EXPECT_EQ(result.status_code, c.status) << c.what;
        // A change takes a new EventId; a refusal leaves the record as it was.
        EXPECT_EQ(current_id() != before, c.status == ua::status::Good) << c.what;
    }
    // Taken only after the loop, since current_id asks for the same lock on each pass.
    std::lock_guard guard(p.alarms->lock);
    const SimAlarm& a = p.alarms->alarms[1];
    // Acknowledging and confirming do not end the alarm itself, which stays active.
    EXPECT_TRUE(a.acked && a.confirmed && a.active);
    EXPECT_TRUE(a.retain);  // still active
    // The comment went from "seen" to "radio down" and back to "seen", because confirming stores
    // its comment too.
    EXPECT_EQ(a.comment, "seen");
    EXPECT_EQ(a.client_user_id, "bench-user");
}

}  // namespace

namespace {

TEST(SimAlarms, TheNodeManagerChecksWhatTheStackLeavesToIt) {
    sim_test::Plant p(alarms_t0);
    const ua::server::RequestContext who{NodeId{1, std::string("session-1")}, "bench-user"};
    const NodeId station{2, std::string("Devices.RTU7.CommLoss")};
    auto station_id = [&] {
        std::lock_guard guard(p.alarms->lock);
        return Value(Variant(opc_core::NullableByteString(p.alarms->alarms[1].event_id)));
    };
    const Value text = Variant(LocalizedText{std::string(), std::string("radio checked")});
    // Unlike the helper in the test before, this one leaves the object, the method id and the
    // number of arguments open, so that a row can get any of them wrong.
    auto item = [](NodeId object, NodeId method, std::vector<Value> inputs) {
        ua::wire::CallMethodRequest r;
        r.object_id = std::move(object);
        r.method_id = std::move(method);
        r.input_arguments = std::move(inputs);
        return r;
    };
    const NodeId server = ua::server::ns0(ua::server::id::Server);
    struct Case {
        const char* note;
        ua::wire::CallMethodRequest request;
        std::uint32_t status;
    };
    // The event ids are read while this list is built, before any call is made. The last row's id
    // is still current when its turn comes because the five rows above it are refused and leave
    // the record alone. An accepted row placed earlier would make it stale.
    const std::vector<Case> cases{
        {"a refresh with two arguments", item(server, ua::server::ns0(3875), {Variant(std::uint32_t{1}), Variant(std::uint32_t{2})}),
         ua::status::Bad_InvalidArgument},
        {"a refresh on a condition object", item(station, ua::server::ns0(3875), {Variant(std::uint32_t{1})}),
         ua::status::Bad_NodeIdInvalid},
        {"an acknowledgement with three arguments", item(station, ua::server::ns0(9111), {station_id(), text, text}),
         ua::status::Bad_TooManyArguments},
        {"a method it does not own", item(station, ua::server::ns0(9027), {}), ua::status::Bad_NotImplemented},
        {"a method id that is no number", item(station, NodeId{0, std::string("Acknowledge")}, {station_id(), text}),
         ua::status::Bad_NotImplemented},
        {"a comment", item(station, ua::server::ns0(9029), {station_id(), text}), ua::status::Good},
    };
    for (const auto& c : cases) {
        // Each request travels in a list of its own, so a row's status cannot be mixed up with a
        // neighbour's.
        const std::vector<ua::wire::CallMethodRequest> items{c.request};
        EXPECT_EQ(p.alarm_methods->call(who, p.space(), items).at(0).status_code, c.status) << c.note;
    }
    std::lock_guard guard(p.alarms->lock);
    // The text comes from the last row. The acknowledgement with three arguments carried the same
    // text but was refused.
    EXPECT_EQ(p.alarms->alarms[1].comment, "radio checked");
    EXPECT_EQ(p.alarms->alarms[1].client_user_id, "bench-user") << "a comment names its author too";
}

}  // namespace
