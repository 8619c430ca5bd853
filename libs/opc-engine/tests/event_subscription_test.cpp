// An event subscription made through the stack's subscription layer against scripted answers:
// what lost event notifications do to the condition table.
#include <opc_engine/engine/alarms/alarms.hpp>
#include <opc_engine/stack/open_session.hpp>

#include <ua_testing/scripted_link.hpp>

#include <ua/wire/filter_services.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <gtest/gtest.h>

namespace {

using namespace opc_engine;
using namespace opc_engine::engine;
using namespace opc_engine::engine::shared;
using opc_core::NodeId;
using opc_core::Value;
using opc_core::Variant;

constexpr ConnId conn{1};
constexpr SubId sub{4};
constexpr std::uint32_t server_sub = 3;
const NodeId tank_high{2, std::string("Storage.T301.LevelHigh")};
const NodeId station{2, std::string("Devices.RTU7.CommLoss")};
const std::vector<EventField> fields{EventField::EventId, EventField::EventType,   EventField::ConditionId,
                                     EventField::Message, EventField::Retain,      EventField::ActiveState,
                                     EventField::AckedState};

// One event of a condition, its values in the order of `fields`.
ua::wire::EventFieldList condition_event(const NodeId& condition, std::string message, bool active) {
    ua::wire::EventFieldList event;
    event.client_handle = alarms::event_client_handle(sub);
    event.event_fields = {Value{Variant{opc_core::NullableByteString{opc_core::ByteString{7}}}},
                          Value{Variant{NodeId{0, 9482u}}},
                          Value{Variant{condition}},
                          Value{Variant{opc_core::LocalizedText{"", std::move(message)}}},
                          Value{Variant{true}},
                          Value{Variant{active}},
                          Value{Variant{false}}};
    return event;
}

ua::wire::NotificationMessage message(std::uint32_t sequence, ua::wire::EventFieldList event) {
    ua::wire::EventNotificationList list;
    list.events.push_back(std::move(event));
    ua::wire::NotificationMessage out;
    out.sequence_number = sequence;
    out.notification_data.push_back(ua::wire::to_extension(list));
    return out;
}

class ScriptedEventSubscription : public ::testing::Test {
protected:
    void SetUp() override {
        shared_->write([](State& s, std::uint64_t) {
            ConnRecord record;
            record.conn = conn;
            s.connections.push_back(std::move(record));
        });
        auto live = std::make_shared<stack::ClientSession>();
        // Never started: the calls made on the session itself (ConditionRefresh) fail at once.
        live->session = ua::client::Session::create(io_.get_executor(), {});
        live->subscriptions = ua::client::Subscriptions::create(io_.get_executor(), link_);
        slot_.send(SessionSlot{live, false});

        CreateEventSubscription command{conn, sub, NodeId{0, 2253u}, 100.0, {fields, {}}};
        asio::co_spawn(io_, alarms::create_event_subscription(shared_, slot_.subscribe(), command), asio::detached);
        ua::wire::CreateSubscriptionResponse created;
        created.subscription_id = server_sub;
        created.revised_publishing_interval = 100;
        created.revised_lifetime_count = 100;
        created.revised_max_keep_alive_count = 10;
        ASSERT_TRUE(link_->answer_next<ua::wire::CreateSubscriptionRequest>(created));
        ua::wire::CreateMonitoredItemsResponse item;
        item.results.push_back({0, 9, 0, 1000, {}});
        ASSERT_TRUE(link_->answer_next<ua::wire::CreateMonitoredItemsRequest>(item));
        ASSERT_EQ(event_sub().state, RecordState::Active);
    }

    void publish(ua::wire::NotificationMessage notification) {
        ua::wire::PublishResponse response;
        response.subscription_id = server_sub;
        response.notification_message = std::move(notification);
        ASSERT_TRUE(link_->answer_next<ua::wire::PublishRequest>(response));
    }
    EventSubState event_sub() const {
        return shared_->read([](const State& s) { return *s.connection(conn)->subs.event_sub(sub); });
    }
    std::vector<ConditionState> conditions() const {
        return shared_->read([](const State& s) { return s.connection(conn)->subs.alarms.conditions; });
    }

    asio::io_context io_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::shared_ptr<ua_test::ScriptedLink> link_ = std::make_shared<ua_test::ScriptedLink>(io_);
    hvx_core::WatchSender<SessionSlot> slot_{SessionSlot{}};
};

// Message 7 (the tank alarm raised) never arrives, message 8 (cleared) does. Fetched again after
// 8, the raise would land on top of the clearance and show an alarm that has passed.
TEST_F(ScriptedEventSubscription, ALostEventIsNotFetchedAgainOverNewerState) {
    publish(message(6, condition_event(station, "Remote RTU-7 communication lost", true)));
    publish(message(8, condition_event(tank_high, "Tank T-301 level back to normal", false)));
    const auto asked = link_->take<ua::wire::RepublishRequest>();
    if (asked) {
        ua::wire::RepublishResponse again;
        again.notification_message = message(7, condition_event(tank_high, "Tank T-301 level high", true));
        link_->answer(asked, again);
    }
    EXPECT_FALSE(asked) << "no Republish for an event subscription";
    const auto table = conditions();
    const auto tank = std::ranges::find(table, tank_high, &ConditionState::condition_id);
    ASSERT_NE(tank, table.end());
    EXPECT_EQ(tank->active, false);
    EXPECT_EQ(tank->message, "Tank T-301 level back to normal");
    EXPECT_EQ(event_sub().event_count, 2u);
}

}  // namespace
