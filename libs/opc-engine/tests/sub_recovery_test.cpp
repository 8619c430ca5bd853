// A data subscription made through the subscription task against scripted answers: what its
// records show once a new session has made it again.
#include <opc_engine/engine/sub/task.hpp>
#include <opc_engine/stack/open_session.hpp>

#include <ua_testing/scripted_link.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <gtest/gtest.h>

namespace {

using namespace opc_engine;
using namespace opc_engine::engine;
using namespace opc_engine::engine::shared;

constexpr ConnId recovery_conn{1};
constexpr SubId recovery_sub{4};
constexpr ItemHandle kept_item{1};
constexpr ItemHandle refused_item{2};
constexpr std::uint32_t Bad_NodeIdUnknown = 0x80340000;
constexpr std::uint32_t Bad_SubscriptionIdInvalid = 0x80280000;

ua::wire::CreateSubscriptionResponse created(std::uint32_t id) {
    ua::wire::CreateSubscriptionResponse response;
    response.subscription_id = id;
    response.revised_publishing_interval = 100;
    response.revised_lifetime_count = 100;
    response.revised_max_keep_alive_count = 10;
    return response;
}

// The results of the items in order, each its status and the server's id for it.
ua::wire::CreateMonitoredItemsResponse items_made(std::vector<std::pair<std::uint32_t, std::uint32_t>> results) {
    ua::wire::CreateMonitoredItemsResponse response;
    for (const auto& [status, id] : results) response.results.push_back({status, id, 100, 1, {}});
    return response;
}

// A server that started again without one of the nodes: the item on it is refused when the
// subscription is made again, and its record shows the server's reason.
TEST(SubscriptionMadeAgain, AnItemTheServerRefusesShowsTheServersStatus) {
    asio::io_context io;
    auto shared = std::make_shared<Shared>();
    shared->write([](State& s, std::uint64_t) {
        ConnRecord entry;
        entry.conn = recovery_conn;
        s.connections.push_back(std::move(entry));
    });
    auto link = std::make_shared<ua_test::ScriptedLink>(io);
    auto live = std::make_shared<stack::ClientSession>();
    // Never started: the calls made on the session itself (the attribute reads) fail at once.
    live->session = ua::client::Session::create(io.get_executor(), {});
    live->subscriptions = ua::client::Subscriptions::create(io.get_executor(), link);
    hvx_core::WatchSender<SessionSlot> slot{SessionSlot{live, false}};
    auto [tx, rx] = hvx_core::channel<Command>();
    sub::SubTask task{sub::SubTaskStart{recovery_conn, shared, slot.subscribe(), std::move(rx), {}}, {}, {}};
    const std::vector<ItemRequest> items{{kept_item, opc_core::NodeId{2, std::string("Pump.Speed")}, {}, 100, 1},
                                         {refused_item, opc_core::NodeId{2, std::string("Pump.Retired")}, {}, 100, 1}};
    asio::co_spawn(io, sub::handle(task, CreateSubscription{recovery_conn, recovery_sub, 100.0, items, {}, {}}),
                   asio::detached);
    ASSERT_TRUE(link->answer_next<ua::wire::CreateSubscriptionRequest>(created(3)));
    ASSERT_TRUE(link->answer_next<ua::wire::CreateMonitoredItemsRequest>(items_made({{0, 31}, {0, 32}})));
    auto record = [&] {
        return shared->read(
            [](const State& s) { return *s.connection(recovery_conn)->subs.subscription(recovery_sub); });
    };
    ASSERT_EQ(record().item(refused_item)->state, RecordState::Active);

    link->up = false;
    while (auto call = link->take<ua::wire::PublishRequest>())
        link->answer(call, ua::failure(ua::status::Bad_ConnectionClosed));
    link->up = true;
    link->reconnected(false);
    ua::wire::TransferSubscriptionsResponse unknown;
    unknown.results = {{Bad_SubscriptionIdInvalid, {}}};
    ASSERT_TRUE(link->answer_next<ua::wire::TransferSubscriptionsRequest>(unknown));
    ASSERT_TRUE(link->answer_next<ua::wire::CreateSubscriptionRequest>(created(8)));
    const auto made_again = items_made({{0, 81}, {Bad_NodeIdUnknown, 0}});
    ASSERT_TRUE(link->answer_next<ua::wire::CreateMonitoredItemsRequest>(made_again));

    const auto after = record();
    EXPECT_EQ(after.state, RecordState::Active);
    EXPECT_EQ(after.server_id, 8u);
    EXPECT_EQ(after.item(kept_item)->state, RecordState::Active);
    EXPECT_EQ(after.item(kept_item)->server_item_id, 81u);
    const auto& refused = *after.item(refused_item);
    EXPECT_EQ(refused.state, RecordState::Failed);
    EXPECT_EQ(refused.status, Bad_NodeIdUnknown);
    EXPECT_FALSE(refused.server_item_id);
    live->subscriptions->stop();
}

}  // namespace
