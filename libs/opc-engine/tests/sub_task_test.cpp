// The subscription task without a server: its commands are carried out one at a time in
// arrival order, each refusal reported with its own text, and the task ends once the channel is
// closed and drained.
#include <opc_engine/engine/sub/task.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <gtest/gtest.h>

namespace {

using namespace opc_engine;
using namespace opc_engine::engine;
using namespace opc_engine::engine::shared;

// The texts expected below show this id as "conn-1".
constexpr ConnId task_conn{1};

// Handle 3 gives the node "Pump.3" in namespace 2, which the task prints as "ns=2;s=Pump.3".
// Without `name` the item has no display name of its own.
ItemRequest item(std::uint32_t handle, std::optional<std::string> name = std::nullopt) {
    return {ItemHandle{handle}, opc_core::NodeId{2, "Pump." + std::to_string(handle)}, std::move(name), 250, 1};
}

// Runs the task of a connection whose session has closed over `commands` to its end; the state it
// leaves, or null when it did not end.
std::shared_ptr<Shared> run_closed(std::vector<Command> commands) {
    auto shared = std::make_shared<Shared>();
    // The connection's record is put in place before the task starts, as the tests look up its
    // subscriptions there afterwards.
    shared->write([](State& s, std::uint64_t) {
        ConnRecord record;
        record.conn = task_conn;
        s.connections.push_back(std::move(record));
    });
    hvx_core::WatchSender<SessionSlot> session(SessionSlot{nullptr, true});  // the connection has closed
    auto [tx, rx] = hvx_core::channel<Command>();
    // Everything is queued before the task first runs, so the order of arrival is exactly that of
    // the vector.
    for (auto& command : commands) tx.send(std::move(command));
    { auto closing = std::move(tx); }  // closed: the task ends after what is queued

    asio::io_context io;
    // Set only after run() has returned. A task that still waits, or one that ended by an
    // exception, which `detached` drops, leaves it false, and the caller gets null.
    bool ended = false;
    sub::SubTaskStart start{task_conn, shared, session.subscribe(), std::move(rx), {}};
    asio::co_spawn(io, [&]() -> asio::awaitable<void> {
        co_await sub::run(std::move(start));
        ended = true;
    }, asio::detached);
    // Returns as soon as no work is left; the ten seconds only bound a task that hangs. `start`
    // and `ended` are captured by reference and outlive this call.
    io.run_for(std::chrono::seconds(10));
    return ended ? shared : nullptr;
}

TEST(SubscriptionTask, CommandsRunInOrderAndEndWithTheChannel) {
    const SubId seven{7};
    // Nine commands give seven errors: the first seven are refused in turn, as errors[0] to
    // errors[6], while the deletion of sub-8 and the last removal succeed without a server.
    const auto shared = run_closed({
        CreateSubscription{task_conn, seven, std::nullopt, {item(1, "Level"), item(2)}, std::nullopt, std::nullopt},
        CreateSubscription{task_conn, seven, 100.0, {}, std::nullopt, std::nullopt},
        AddItems{task_conn, seven, {item(3, "Pump three")}},
        ModifySubscription{task_conn, seven, 500},
        RemoveItems{task_conn, SubId{9}, {ItemHandle{1}}},
        Read{task_conn, RequestId{1}, {}, {}},
        CreateSubscription{task_conn, SubId{8}, 100.0, {item(4)}, std::nullopt, std::nullopt},
        DeleteSubscription{task_conn, SubId{8}},
        RemoveItems{task_conn, seven, {ItemHandle{1}}},
    });
    ASSERT_TRUE(shared);

    const auto errors = shared->read([](const State& s) {
        std::vector<std::string> out;
        for (const auto& e : s.errors) out.push_back(e.text);
        return out;
    });
    ASSERT_EQ(errors.size(), 7u);
    EXPECT_EQ(errors[0], "the connection conn-1 ended before it was ready");
    EXPECT_EQ(errors[1], "subscription sub-7 exists already");
    EXPECT_EQ(errors[2], "subscription sub-7 is not active");
    EXPECT_EQ(errors[3], "subscription sub-7 is not active");
    EXPECT_EQ(errors[4], "unknown subscription: sub-9");
    // Only the start of the text is fixed here; what follows the colon is left open.
    EXPECT_EQ(errors[5].rfind("not a subscription command: ", 0), 0u) << errors[5];
    EXPECT_EQ(errors[6], "the connection conn-1 ended before it was ready");

    const auto record = shared->read([](const State& s) { return *s.connection(task_conn); });
    // sub-8 was created, failed and was then deleted, and the second creation of sub-7 added no
    // record, so one is left.
    ASSERT_EQ(record.subs.subscriptions.size(), 1u) << "a failed subscription is deleted without the server";
    const auto& failed = record.subs.subscriptions[0];
    EXPECT_EQ(failed.state, RecordState::Failed);
    EXPECT_EQ(failed.status, 0x80010000u);
    EXPECT_FALSE(failed.server_id);
    // The creation passed no value for this or for the publishing interval, so both show what the
    // task filled in. The 500 of the refused change must not appear in the interval.
    EXPECT_EQ(failed.requested_keep_alive_count, 10u) << "the connection's defaults";
    EXPECT_EQ(failed.publishing_ms, 1000.0);
    // Items 1 and 2 came with the creation and 3 was added; with 1 removed, 2 and 3 stand at
    // positions 0 and 1.
    ASSERT_EQ(failed.items.size(), 2u) << "item-1 removed locally";
    EXPECT_EQ(failed.items[0].label, "ns=2;s=Pump.2");
    // With no display name the label falls back to the node id and own_name stays empty; with one,
    // as for item 3, own_name holds the node id instead.
    EXPECT_EQ(failed.items[0].own_name, std::nullopt);
    EXPECT_EQ(failed.items[1].label, "Pump three") << "the display name it was asked for under";
    EXPECT_EQ(failed.items[1].own_name, "ns=2;s=Pump.3");
    // Item 3 stood at position 2 until item 1 was removed, so the index has to be adjusted along
    // with the list.
    EXPECT_EQ(failed.item_index.at(ItemHandle{3}), 1u);
    for (const auto& i : failed.items) EXPECT_EQ(i.state, RecordState::Failed);
}


TEST(SubscriptionTask, AnIntervalChangeWithARequestIdIsRefusedUnderIt) {
    // Both changes name a subscription that does not exist and so fail alike; they differ in the
    // interval and in that only the first carries a request id.
    const auto shared = run_closed({ModifySubscription{task_conn, SubId{5}, 500, RequestId{77}},
                                    ModifySubscription{task_conn, SubId{5}, 600}});
    ASSERT_TRUE(shared);

    const auto [errors, results] = shared->read([](const State& s) { return std::pair(s.errors.size(), s.results.size()); });
    EXPECT_EQ(errors, 2u) << "both refusals are in the error list";
    EXPECT_EQ(results, 1u) << "only the change that named a request id is answered under one";
    const auto answer = shared->take_result(RequestId{77});
    ASSERT_TRUE(answer);
    const auto* failed = std::get_if<Failed>(&answer->outcome);
    // get_if gives null when the outcome is of another kind, so this has to hold before the error
    // is read.
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->error.text, "unknown subscription: sub-5");
    EXPECT_EQ(answer->conn, task_conn);
}

}  // namespace
