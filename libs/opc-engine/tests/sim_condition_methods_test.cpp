// The bench's condition methods through a session of our client on a loopback bench: every
// method against every state of an active alarm, the bench's access rule for anonymous sessions,
// the argument checks as a client meets them, and ConditionRefresh.
#include "bench_fixture.hpp"
#include "bench_session.hpp"

#include <ua/server/service_config.hpp>
#include <ua/wire/error.hpp>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace opc_engine::sim;
using opc_core::LocalizedText;
using opc_core::NodeId;
using opc_core::Value;
using opc_core::Variant;

constexpr std::uint32_t acknowledge = 9111, confirm = 9113, add_comment = 9029, enable = 9027, disable = 9028,
                        condition_refresh = 3875;
const NodeId station{2, std::string("Devices.RTU7.CommLoss")};
constexpr std::array<std::uint32_t, 3> changing_methods{acknowledge, add_comment, confirm};

// Inputs built without a braced list: g++ 12 cannot keep a braced list's array in a coroutine frame.
template <class... V>
std::vector<Value> args(V... values) {
    std::vector<Value> out;
    (out.push_back(Value(std::move(values))), ...);
    return out;
}

Value comment(const char* text) { return Variant(LocalizedText{std::string("en"), std::string(text)}); }

ua::wire::CallMethodRequest call_of(NodeId object, std::uint32_t method, std::vector<Value> inputs) {
    ua::wire::CallMethodRequest item;
    item.object_id = std::move(object);
    item.method_id = ua::server::ns0(method);
    item.input_arguments = std::move(inputs);
    return item;
}

// The station alarm's record, copied under its lock.
opc_engine::sim::alarms::SimAlarm station_alarm(const sim_test::Bench& bench) {
    const auto& state = *bench.run->setup().alarm_state;
    std::lock_guard guard(state.lock);
    return state.alarms[1];
}

void set_station(const sim_test::Bench& bench, bool acked, bool confirmed) {
    auto& state = *bench.run->setup().alarm_state;
    std::lock_guard guard(state.lock);
    auto& alarm = state.alarms[1];
    alarm.acked = acked;
    alarm.confirmed = confirmed;
    alarm.comment.clear();
    alarm.client_user_id.clear();
    alarm.update_retain();
}

asio::awaitable<ua::wire::CallMethodResult> call_one(ua::client::Session& session, ua::wire::CallMethodRequest item) {
    std::vector<ua::wire::CallMethodRequest> items{std::move(item)};
    auto results = co_await session.call(items);
    EXPECT_TRUE(results && results->size() == 1);
    co_return results && results->size() == 1 ? (*results)[0] : ua::wire::CallMethodResult{};
}

TEST(SimConditionMethods, EveryMethodAgainstEveryStateOfAnActiveAlarm) {
    struct Case {
        bool acked, confirmed;
        std::uint32_t method;
        std::uint32_t status;
        bool acked_after, confirmed_after;
    };
    using namespace ua::status;
    // The bench serves Acknowledge, Confirm and AddComment; Enable and Disable are not among its
    // methods, so the stack answers them as unknown methods and nothing changes.
    const std::vector<Case> cases{
        {false, false, acknowledge, Good, true, false},
        {false, false, confirm, Bad_InvalidState, false, false},
        {false, false, add_comment, Good, false, false},
        {false, false, enable, Bad_MethodInvalid, false, false},
        {false, false, disable, Bad_MethodInvalid, false, false},
        {true, false, acknowledge, Bad_ConditionBranchAlreadyAcked, true, false},
        {true, false, confirm, Good, true, true},
        {true, false, add_comment, Good, true, false},
        {true, false, enable, Bad_MethodInvalid, true, false},
        {true, false, disable, Bad_MethodInvalid, true, false},
        {true, true, acknowledge, Bad_ConditionBranchAlreadyAcked, true, true},
        {true, true, confirm, Bad_ConditionBranchAlreadyConfirmed, true, true},
        {true, true, add_comment, Good, true, true},
        {true, true, enable, Bad_MethodInvalid, true, true},
        {true, true, disable, Bad_MethodInvalid, true, true},
    };
    sim_test::Bench bench;
    bench.client([&]() -> asio::awaitable<void> {
        auto session = co_await bench.connect();
        EXPECT_TRUE(session);
        if (!session) co_return;
        for (const auto& c : cases) {
            set_station(bench, c.acked, c.confirmed);
            const auto before = station_alarm(bench);
            std::vector<Value> inputs;
            if (c.method != enable && c.method != disable)
                inputs = args(Variant(opc_core::NullableByteString(before.event_id)), comment("checked on site"));
            const auto result = co_await call_one(*session, call_of(station, c.method, std::move(inputs)));
            std::string what = "method " + std::to_string(c.method);
            what += c.acked ? " on an acknowledged" : " on an unacknowledged";
            what += c.confirmed ? ", confirmed alarm" : ", unconfirmed alarm";
            EXPECT_EQ(result.status_code, c.status) << what;
            const auto after = station_alarm(bench);
            EXPECT_EQ(after.acked, c.acked_after) << what;
            EXPECT_EQ(after.confirmed, c.confirmed_after) << what;
            EXPECT_TRUE(after.active) << what;
            EXPECT_TRUE(after.retain) << what << ": an active alarm stays retained";
            EXPECT_EQ(after.message, before.message) << what;
            const bool changed = c.status == Good;
            EXPECT_EQ(after.event_id != before.event_id, changed) << what;
            std::string comment_after, user_after;
            if (changed) {
                comment_after = "checked on site";
                user_after = "anonymous";
            }
            EXPECT_EQ(after.comment, comment_after) << what;
            EXPECT_EQ(after.client_user_id, user_after) << what;
        }
        co_await session->disconnect();
    });
}

TEST(SimConditionMethods, AReadOnlyBenchRefusesAnonymousChangesButNotItsLogin) {
    struct Case {
        const char* note;
        bool read_only;
        bool login;
        std::uint32_t status;
    };
    const std::vector<Case> cases{
        {"anonymous on an open bench", false, false, ua::status::Good},
        {"anonymous on a read-only bench", true, false, ua::status::Bad_UserAccessDenied},
        {"the bench's login on a read-only bench", true, true, ua::status::Good},
    };
    for (const auto& c : cases) {
        auto options = sim_test::test_options();
        options.access.anonymous_read_only = c.read_only;
        sim_test::Bench bench(options);
        const auto& login = bench.run->setup().login;
        const ua::client::UserIdentity user =
            c.login ? ua::client::UserIdentity(ua::client::UserNameUser{login.user_name, login.password.reveal()})
                    : ua::client::UserIdentity(ua::client::AnonymousUser{});
        bench.client([&]() -> asio::awaitable<void> {
            // The bench's login goes over an encrypted channel, as the program's own connection makes it.
            auto session = co_await bench.connect(user, c.login ? sim_test::Mode::SignAndEncrypt : sim_test::Mode::None);
            EXPECT_TRUE(session) << c.note;
            if (!session) co_return;
            for (std::uint32_t method : changing_methods) {
                const auto before = station_alarm(bench);
                auto item = call_of(station, method, args(Variant(opc_core::NullableByteString(before.event_id)), comment("seen")));
                const auto result = co_await call_one(*session, std::move(item));
                EXPECT_EQ(result.status_code, c.status) << c.note << ", method " << method;
                const auto after = station_alarm(bench);
                EXPECT_EQ(after.event_id != before.event_id, c.status == ua::status::Good) << c.note;
                if (c.status == ua::status::Good)
                    EXPECT_EQ(after.client_user_id, c.login ? login.user_name : std::string("anonymous")) << c.note;
                else
                    EXPECT_FALSE(after.acked) << c.note << ": nothing changed";
            }
            // Reading the conditions stays open: a refresh into the session's own subscription.
            const auto sub = co_await sim_test::create_subscription(*session);
            EXPECT_EQ(co_await sim_test::monitor(*session, sub, ua::server::ns0(ua::server::id::Server), true), 0u);
            auto refresh = call_of(ua::server::ns0(ua::server::id::Server), condition_refresh, args(Variant(sub)));
            const auto refreshed = co_await call_one(*session, std::move(refresh));
            EXPECT_EQ(refreshed.status_code, ua::status::Good) << c.note;
            co_await session->disconnect();
        });
    }
}

TEST(SimConditionMethods, ArgumentsAsAClientSendsThem) {
    sim_test::Bench bench;
    const Value id = Variant(opc_core::NullableByteString(station_alarm(bench).event_id));
    struct Case {
        const char* note;
        ua::wire::CallMethodRequest item;
        std::uint32_t status;
        std::vector<std::uint32_t> inputs;
    };
    const std::vector<Case> cases{
        {"one argument", call_of(station, acknowledge, args(id)), ua::status::Bad_ArgumentsMissing, {}},
        {"three arguments", call_of(station, acknowledge, args(id, comment("a"), comment("b"))),
         ua::status::Bad_TooManyArguments, {}},
        {"a String comment", call_of(station, add_comment, args(id, Variant(opc_core::NullableString("text")))),
         ua::status::Bad_InvalidArgument, {ua::status::Good, ua::status::Bad_TypeMismatch}},
        {"the EventId as a String",
         call_of(station, acknowledge, args(Variant(opc_core::NullableString("x")), comment("a"))),
         ua::status::Bad_InvalidArgument, {ua::status::Bad_TypeMismatch, ua::status::Good}},
        // No condition has the source object's id.
        {"the source object instead of the condition",
         call_of(NodeId{2, std::string("Devices.RTU7")}, acknowledge, args(id, comment("a"))),
         ua::status::Bad_NodeIdUnknown, {}},
        {"a null EventId", call_of(station, acknowledge, args(Variant(opc_core::NullableByteString()), comment("a"))),
         ua::status::Bad_EventIdUnknown, {}},
    };
    bench.client([&]() -> asio::awaitable<void> {
        auto session = co_await bench.connect();
        EXPECT_TRUE(session);
        if (!session) co_return;
        for (const auto& c : cases) {
            const auto result = co_await call_one(*session, c.item);
            EXPECT_EQ(result.status_code, c.status) << c.note;
            EXPECT_EQ(result.input_argument_results, c.inputs) << c.note;
        }
        EXPECT_FALSE(station_alarm(bench).acked) << "no call changed the alarm";
        co_await session->disconnect();
    });
}

TEST(SimConditionMethods, TheBenchAnswersForEveryObjectItsConditionMethodsAreCalledOn) {
    sim_test::Bench bench;
    const Value id = Variant(opc_core::NullableByteString(station_alarm(bench).event_id));
    const NodeId tank{2, std::string("Storage.T301")}, pump{2, std::string("Intake.P101")},
        nothing{2, std::string("Storage.T301.Nothing")};
    const NodeId server = ua::server::ns0(ua::server::id::Server), objects = ua::server::ns0(85);
    struct Case {
        const char* note;
        NodeId object;
        std::uint32_t method;
        std::uint32_t status;
    };
    using namespace ua::status;
    const std::vector<Case> cases{
        {"a refresh on the Server object", server, condition_refresh, Good},
        {"a refresh on the condition type", ua::server::ns0(ua::server::id::ConditionType), condition_refresh, Good},
        {"a refresh on the tank", tank, condition_refresh, Bad_NodeIdInvalid},
        {"a refresh on the Objects folder", objects, condition_refresh, Bad_NodeIdInvalid},
        {"a refresh on a node that is not there", nothing, condition_refresh, Bad_NodeIdInvalid},
        {"Acknowledge on the RTU", NodeId{2, std::string("Devices.RTU7")}, acknowledge, Bad_NodeIdUnknown},
        {"Acknowledge on the Server object", server, acknowledge, Bad_NodeIdUnknown},
        {"Confirm on the tank", tank, confirm, Bad_NodeIdUnknown},
        {"AddComment on a pump", pump, add_comment, Bad_NodeIdUnknown},
        {"Acknowledge on a node that is not there", nothing, acknowledge, Bad_NodeIdUnknown},
        {"Acknowledge on the station's condition", station, acknowledge, Good},
    };
    bench.client([&]() -> asio::awaitable<void> {
        auto session = co_await bench.connect();
        EXPECT_TRUE(session);
        if (!session) co_return;
        const auto sub = co_await sim_test::create_subscription(*session);
        EXPECT_EQ(co_await sim_test::monitor(*session, sub, server, true), 0u);
        for (const auto& c : cases) {
            auto inputs = c.method == condition_refresh ? args(Variant(sub)) : args(id, comment("checked"));
            const auto result = co_await call_one(*session, call_of(c.object, c.method, std::move(inputs)));
            EXPECT_EQ(result.status_code, c.status) << c.note;
        }
        // The stack still checks every other method against its object.
        ua::wire::CallMethodRequest stop;
        stop.object_id = NodeId{2, std::string("Intake.P102")};
        stop.method_id = NodeId{2, std::string("Intake.P101.Stop")};
        EXPECT_EQ((co_await call_one(*session, std::move(stop))).status_code, Bad_MethodInvalid) << "P101's Stop on P102";
        const auto enabled = co_await call_one(*session, call_of(tank, enable, {}));
        EXPECT_EQ(enabled.status_code, Bad_MethodInvalid) << "Enable on the tank";
        co_await session->disconnect();
    });
}

TEST(SimConditionMethods, ARefreshSendsTheRetainedConditionsBetweenItsFramingEvents) {
    sim_test::Bench bench;
    bench.client([&]() -> asio::awaitable<void> {
        auto session = co_await bench.connect();
        EXPECT_TRUE(session);
        if (!session) co_return;
        const auto server = ua::server::ns0(ua::server::id::Server);
        const auto refresh = [&](NodeId object, std::vector<Value> inputs) {
            return call_one(*session, call_of(std::move(object), condition_refresh, std::move(inputs)));
        };
        const auto none = co_await refresh(server, args(Variant(std::uint32_t{1})));
        EXPECT_EQ(none.status_code, ua::status::Bad_SessionIdInvalid) << "no subscription yet";
        const auto data_only = co_await sim_test::create_subscription(*session);
        EXPECT_EQ(co_await sim_test::monitor(*session, data_only, sim_test::plant("Storage.T301.Level")), 0u);
        EXPECT_EQ((co_await refresh(server, args(Variant(data_only)))).status_code, ua::status::Bad_NothingToDo);
        const auto sub = co_await sim_test::create_subscription(*session, 100);
        EXPECT_EQ(co_await sim_test::monitor(*session, sub, server, true), 0u);
        EXPECT_EQ((co_await refresh(server, args(Variant(sub + 100)))).status_code, ua::status::Bad_SubscriptionIdInvalid);
        EXPECT_EQ((co_await refresh(station, args(Variant(sub)))).status_code, ua::status::Bad_NodeIdInvalid);
        EXPECT_EQ((co_await refresh(server, args(Variant(sub), Variant(sub)))).status_code, ua::status::Bad_TooManyArguments)
            << "the stack's own check of the declared arguments comes first";
        EXPECT_EQ((co_await refresh(server, args())).status_code, ua::status::Bad_ArgumentsMissing);
        EXPECT_EQ((co_await refresh(server, args(Variant(1.0)))).status_code, ua::status::Bad_InvalidArgument);
        const auto station_id = station_alarm(bench).event_id;
        EXPECT_EQ((co_await refresh(ua::server::ns0(ua::server::id::ConditionType), args(Variant(sub)))).status_code,
                  ua::status::Good);

        std::vector<std::vector<Value>> events;
        for (int i = 0; i < 20 && events.size() < 3; ++i) {
            const auto published = co_await sim_test::publish(*session);
            EXPECT_TRUE(published);
            if (!published) break;
            if (published->subscription_id != sub) continue;
            for (auto& e : sim_test::events_of(*published)) events.push_back(std::move(e));
        }
        EXPECT_EQ(events.size(), 3u) << "start, the station alarm (the tank is normal), end";
        if (events.size() == 3) {
            const auto text = [](const Value& v) { return std::get<LocalizedText>(*v.scalar()).text.value_or(""); };
            EXPECT_EQ(text(events[0][1]), "ConditionRefresh started for subscription " + std::to_string(sub));
            EXPECT_EQ(events[1][0], Value(Variant(opc_core::NullableByteString(station_id))))
                << "the condition's current EventId, not a new one";
            EXPECT_EQ(text(events[2][1]), "ConditionRefresh finished: 1 retained conditions");
            EXPECT_EQ(events[0][2], Value(Variant(std::uint16_t{1})));
            EXPECT_EQ(events[2][2], Value(Variant(std::uint16_t{1})));
        }
        co_await session->disconnect();
    });
}

TEST(SimConditionMethods, ARefreshSendsAConditionOnlyToTheItemsItsEventsReach) {
    sim_test::Bench bench;
    const std::string station_message = station_alarm(bench).message;
    bench.client([&]() -> asio::awaitable<void> {
        auto session = co_await bench.connect();
        EXPECT_TRUE(session);
        if (!session) co_return;
        // The station's events reach the Plant folder (and the Server object), never a pump.
        constexpr std::uint32_t pump = 1, plant = 2;
        const auto sub = co_await sim_test::create_subscription(*session, 100);
        EXPECT_EQ(co_await sim_test::monitor(*session, sub, sim_test::plant("Intake.P101"), true, pump), 0u);
        EXPECT_EQ(co_await sim_test::monitor(*session, sub, sim_test::plant("Plant"), true, plant), 0u);
        const auto refreshed = co_await call_one(
            *session, call_of(ua::server::ns0(ua::server::id::Server), condition_refresh, args(Variant(sub))));
        EXPECT_EQ(refreshed.status_code, ua::status::Good);

        const std::string start = "ConditionRefresh started for subscription " + std::to_string(sub),
                          end = "ConditionRefresh finished: 1 retained conditions";
        std::map<std::uint32_t, std::vector<std::string>> messages;  // by client handle
        std::size_t ends = 0;
        for (int i = 0; i < 20 && ends < 2; ++i) {
            const auto published = co_await sim_test::publish(*session);
            EXPECT_TRUE(published);
            if (!published) break;
            for (const auto& data : published->notification_message.notification_data)
                if (auto list = ua::wire::from_extension_as<ua::wire::EventNotificationList>(data))
                    for (const auto& event : list->events) {
                        const auto& text = std::get<LocalizedText>(*event.event_fields.at(1).scalar()).text;
                        messages[event.client_handle].push_back(text.value_or(""));
                        if (text == end) ++ends;
                    }
        }
        EXPECT_EQ(messages[pump], (std::vector<std::string>{start, end}));
        EXPECT_EQ(messages[plant], (std::vector<std::string>{start, station_message, end}));
        co_await session->disconnect();
    });
}

}  // namespace
