// The shared state's stores, and the engine's repaint loop on its change notice turning its changes
// into repaint requests.
#include <opc_engine/engine/shared.hpp>

#include <hvx_core/async_wait.hpp>

#include <hvx_test/log_capture.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace opc_engine;
using namespace opc_engine::engine::shared;

// The text is enough to tell one answer from another in these tests, so the optional part of the
// error stays empty.
Outcome failed(std::string text) { return Failed{{std::move(text), std::nullopt}}; }

TEST(Results, UntakenResultsAreNeverDropped) {
    Shared shared;
    // 1500 goes well past the 1000 entries at which taken results start to make room. None of
    // these is taken, so none may go.
    for (std::uint64_t id = 1; id <= 1'500; ++id) shared.put_result(RequestId{id}, ConnId{1}, failed("r"));
    shared.read([](const State& s) {
        EXPECT_EQ(s.results.size(), 1'500u) << "a burst answered within one frame keeps every answer";
        EXPECT_TRUE(s.results.contains(RequestId{1}));
        EXPECT_EQ(s.version, 1'500u) << "one version step per put";
    });
}

TEST(Results, TakenResultsMakeRoomOldestFirst) {
    Shared shared;
    for (std::uint64_t id = 1; id <= 1'000; ++id) shared.put_result(RequestId{id}, ConnId{1}, failed("r"));
    // The ids are taken out of order on purpose: 5 goes first, yet 2 must be dropped first,
    // because the order of arrival decides and not the order of taking.
    for (std::uint64_t id : {5, 2, 700}) ASSERT_TRUE(shared.take_result(RequestId{id}));
    const auto version = shared.read([](const State& s) { return s.version; });
    EXPECT_EQ(version, 1'000u) << "taking asks for no repaint";

    // The store holds 1000 entries, three of them taken. This put would make 1001, so one taken
    // entry, id 2, leaves and the size is 1000 again.
    shared.put_result(RequestId{1'001}, ConnId{1}, failed("r"));
    shared.read([](const State& s) {
        EXPECT_EQ(s.results.size(), 1'000u);
        EXPECT_FALSE(s.results.contains(RequestId{2})) << "the oldest taken one went";
        EXPECT_TRUE(s.results.contains(RequestId{1})) << "an older untaken one stays";
        EXPECT_TRUE(s.results.contains(RequestId{5}));
    });
    // The first put drops 5 and the second drops 700. The third finds no taken entry left, so the
    // size rises to 1001.
    shared.put_result(RequestId{1'002}, ConnId{1}, failed("r"));
    shared.put_result(RequestId{1'003}, ConnId{1}, failed("r"));
    shared.put_result(RequestId{1'004}, ConnId{1}, failed("r"));
    shared.read([](const State& s) {
        EXPECT_FALSE(s.results.contains(RequestId{5}));
        EXPECT_FALSE(s.results.contains(RequestId{700}));
        EXPECT_EQ(s.results.size(), 1'001u) << "with nothing taken left, the store grows";
    });
    EXPECT_FALSE(shared.take_result(RequestId{2})) << "a dropped result is gone";
}

TEST(Results, ASecondAnswerReplacesTheFirst) {
    Shared shared;
    shared.put_result(RequestId{4}, ConnId{2}, failed("first"));
    shared.put_result(RequestId{4}, ConnId{2}, failed("second"));
    const auto entry = shared.take_result(RequestId{4});
    ASSERT_TRUE(entry);
    EXPECT_EQ(std::get<Failed>(entry->outcome).error.text, "second");
    EXPECT_EQ(entry->conn, ConnId{2});
    // The order list must not name id 4 twice, or one listing would outlast the result it points
    // to.
    shared.read([](const State& s) { EXPECT_EQ(s.results_order.size(), 1u); });
}

TEST(Errors, TheNewest200InOrderAndEachLogged) {
    std::vector<std::string> logged;
    Shared shared;
    {
        hvx_test::LogCapture log("warn");
        // One error more than the 200 kept. Odd numbers carry connection 7 and even ones none, so
        // the newest, 201, has a connection and the oldest survivor, 2, has none.
        for (int i = 1; i <= 201; ++i)
            shared.put_error(i % 2 ? std::optional(ConnId{7}) : std::nullopt, "error " + std::to_string(i));
        logged = log.lines();
    }
    shared.read([](const State& s) {
        ASSERT_EQ(s.errors.size(), 200u);
        EXPECT_EQ(s.errors.front().text, "error 2");
        EXPECT_EQ(s.errors.back().text, "error 201");
        EXPECT_EQ(s.errors.back().conn, ConnId{7});
        EXPECT_EQ(s.errors.front().conn, std::nullopt);
        // The version counts every put, including the one whose error has since been dropped.
        EXPECT_EQ(s.version, 201u);
    });
    ASSERT_EQ(logged.size(), 201u) << "logged even when the queue is full";
    EXPECT_NE(logged.back().find("opc_engine::engine::shared"), std::string::npos);
    EXPECT_NE(logged.back().find("engine error"), std::string::npos);
    EXPECT_NE(logged.back().find("conn=\"conn-7\""), std::string::npos);
}

// The repaint loop on a runtime this test drives itself: `poll` runs only what is ready, so a repaint
// that should not come cannot hide behind a timing margin.
TEST(RepaintLoop, OnePerGapAndNeverWithoutAChange) {
    auto shared = std::make_shared<Shared>();
    asio::io_context runtime(1);
    std::vector<std::chrono::steady_clock::time_point> repaints;
    asio::co_spawn(runtime,
                   hvx_core::async::repaint_loop(shared, shared->changed,
                                                 [&] { repaints.push_back(std::chrono::steady_clock::now()); },
                                                 std::chrono::milliseconds(16)),
                   asio::detached);
    // The first poll starts the loop and lets it run up to its wait for a change.
    runtime.poll();
    EXPECT_TRUE(repaints.empty()) << "nothing changed yet";

    // The run_one loops here block until a handler has run, so the test waits for a repaint
    // without sleeping for a guessed time.
    shared->put_error(std::nullopt, "one");
    while (repaints.size() < 1) runtime.run_one();
    // Ten changes in one go, before the loop runs again.
    asio::post(runtime, [&] {
        // All ten puts happen inside one handler. The runtime has a single thread, so the loop
        // cannot run between them and must fold the ten notices into one repaint.
        for (int i = 0; i < 10; ++i) shared->put_error(std::nullopt, "burst");
    });
    while (repaints.size() < 2) runtime.run_one();
    // The gap is a minimum, so a slow machine may exceed it without failing the test.
    EXPECT_GE(repaints[1] - repaints[0], std::chrono::milliseconds(16));
    runtime.poll();
    EXPECT_EQ(repaints.size(), 2u) << "the burst asked for one repaint";

    // The burst left no notice behind: a stored one would be repainted within two gaps.
    runtime.run_for(std::chrono::milliseconds(3 * 16));
    EXPECT_EQ(repaints.size(), 2u) << "no repaint without a change";
    // The loop is still waiting for a change at this point; stopping the runtime ends the test's
    // use of it.
    runtime.stop();
}

}  // namespace
