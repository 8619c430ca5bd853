// The engine on its own "opc-engine" thread, as the plug-in meets it: ids, commands reaching their
// connection in order, the repaint callback, and the stop with its budgets. Budgets are injected
// where a test makes a task or the thread hang, so that the outcome never rides on the machine's load.
#include <opc_engine/engine/engine.hpp>

#include <opc_engine/engine/debug_text.hpp>
#include <opc_engine/recording/manifest.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_core/log.hpp>
#include <hvx_core/thread.hpp>
#include <hvx_test/log_capture.hpp>
#include <hvx_test/support.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace opc_engine;
using namespace opc_engine::engine;
using hvx_test::LogCapture;
using testing::HasSubstr;
namespace async = hvx_core::async;

// Reports of the stand-in connection tasks, sent from the engine thread.
using Reports = hvx_core::Sender<std::string>;

asio::awaitable<void> reporting_connection(Reports reports, ConnectionStart start) {
    co_await asio::this_coro::throw_if_cancelled(false);
    reports.send("started " + text(start.conn) + " on " + hvx_core::current_thread_name());
    for (;;) {
        auto got = co_await async::receive(start.commands);
        if (got.status != hvx_core::RecvStatus::Value) break;
        reports.send(debug_text(*got.value));
    }
    reports.send("ended " + text(start.conn));
}

// Ignores the shutdown and keeps its channel: only a cancellation ends it. Whether it then unwinds
// at its waiting point or is dropped with the runtime, its frame is released, which it reports.
asio::awaitable<void> stuck_connection(Reports reports, ConnectionStart start) {
    struct Released {
        Reports reports;
        std::string conn;
        ~Released() { reports.send("released " + conn); }
    } released{reports, text(start.conn)};
    co_await asio::this_coro::throw_if_cancelled(false);
    reports.send("started " + text(start.conn));
    const bool slept = co_await async::sleep_for(std::chrono::hours(1));
    if (slept) reports.send("woke");
}

std::vector<std::string> drain(hvx_core::Receiver<std::string>& reports) {
    std::vector<std::string> out;
    while (auto got = reports.try_recv()) out.push_back(*got.value);
    return out;
}

EngineHandle start_engine(StartInputs inputs) {
    auto handle = EngineHandle::start(std::move(inputs));
    EXPECT_TRUE(handle) << handle.error();
    return std::move(*handle);
}

StartInputs with_connections(Reports reports) {
    StartInputs inputs;
    inputs.tasks.connection = [reports](ConnectionStart start) { return reporting_connection(reports, std::move(start)); };
    return inputs;
}

ConnectionProfile plain_profile() {
    ConnectionProfile p;
    p.endpoint_url = "opc.tcp://127.0.0.1:4840";
    return p;
}

TEST(EngineHandle, IdsStartAtOneAndWrapInTheirWidth) {
    auto handle = start_engine({});
    EXPECT_EQ(handle.next_conn_id(), ConnId{1});
    EXPECT_EQ(handle.read(ConnId{1}, {}, {}), RequestId{1});
    EXPECT_EQ(handle.condition_refresh(ConnId{1}, SubId{1}), RequestId{2});
    EXPECT_EQ(handle.create_subscription(ConnId{1}, {}, 500.0), SubId{1});
    EXPECT_EQ(handle.next_item_handle(), ItemHandle{1});
    handle.counters()->conn = 4'294'967'295u;
    handle.counters()->request = UINT64_MAX;
    EXPECT_EQ(handle.next_conn_id(), ConnId{0});
    EXPECT_EQ(handle.next_conn_id(), ConnId{1});
    EXPECT_EQ(handle.next_request_id(), RequestId{0});
}

TEST(EngineHandle, TwoThreadsNeverGetTheSameId) {
    auto handle = start_engine({});
    std::vector<RequestId> a, b;
    std::thread one([&] {
        for (int i = 0; i < 5'000; ++i) a.push_back(handle.next_request_id());
    });
    std::thread two([&] {
        for (int i = 0; i < 5'000; ++i) b.push_back(handle.next_request_id());
    });
    one.join();
    two.join();
    std::set<std::uint64_t> all;
    for (const auto& id : a) all.insert(id.value);
    for (const auto& id : b) all.insert(id.value);
    EXPECT_EQ(all.size(), 10'000u);
}

TEST(Engine, CommandsReachTheirConnectionInOrderOnTheEngineThread) {
    auto [reports, heard] = hvx_core::channel<std::string>();
    auto repaint = hvx_core::channel<int>();
    StartInputs inputs = with_connections(reports);
    inputs.repaint = [tx = repaint.first] { tx.send(1); };
    auto handle = start_engine(std::move(inputs));
    const ConnId conn = handle.next_conn_id();
    handle.send(Connect{conn, plain_profile()});
    handle.create_subscription(conn, {}, 500.0);
    handle.create_subscription_with_counts(conn, 5, 40, {}, 250.0);
    for (int i = 0; i < 5; ++i) handle.browse(conn, opc_core::NodeId{0, std::uint32_t(85 + i)});
    EXPECT_TRUE(repaint.second.recv_for(30s)) << "the connection's record asked for a repaint";
    handle.stop();  // everything sent before the stop is dispatched before the engine shuts down

    const auto got = drain(heard);
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(got[0], "started conn-1 on opc-engine");
    EXPECT_THAT(got[1], HasSubstr("publishing_ms: Some(500.0), items: [], keep_alive_count: None, lifetime_count: None"));
    EXPECT_THAT(got[2], HasSubstr("publishing_ms: Some(250.0), items: [], keep_alive_count: Some(5), lifetime_count: Some(40)"));
    for (int i = 0; i < 5; ++i)
        EXPECT_THAT(got[3 + i], HasSubstr("request: RequestId(" + std::to_string(i + 1) + ")"));
    EXPECT_EQ(got[8], "ended conn-1") << "the shutdown closed its channel";
}

TEST(Engine, AStopWithoutConnectionsWarnsOfNothing) {
    LogCapture log("warn");
    hvx_test::TempDir dir;
    const auto pki = dir / "opc-tessel-pki-test";
    hvx_test::write_text(pki / "own" / "cert.der", "x");
    StartInputs inputs;
    inputs.pki_root = pki;
    inputs.pki_temporary = true;
    inputs.prepare_certificate = false;  // a fake certificate: its start-up sequence is tested on its own
    auto handle = start_engine(std::move(inputs));
    handle.stop();
    EXPECT_FALSE(std::filesystem::exists(pki)) << "a temporary PKI root goes with the engine";
    EXPECT_TRUE(log.lines().empty());

    const RequestId late = handle.write(ConnId{1}, opc_core::NodeId{}, opc_core::Value{}, std::nullopt, false);
    EXPECT_EQ(late, RequestId{1}) << "ids are still handed out";
    handle.shared()->read([](const shared::State& s) { EXPECT_TRUE(s.results.empty()); });
}

TEST(Engine, AKeptPkiRootStays) {
    hvx_test::TempDir dir;
    const auto pki = dir / "pki";
    hvx_test::write_text(pki / "own" / "cert.der", "x");
    StartInputs inputs;
    inputs.pki_root = pki;
    start_engine(std::move(inputs)).stop();
    EXPECT_TRUE(std::filesystem::exists(pki / "own" / "cert.der"));
}

TEST(Engine, ConnectionsStuckPastTheBudgetAreCancelledWithOneWarning) {
    LogCapture log("warn");
    auto [reports, heard] = hvx_core::channel<std::string>();
    StartInputs inputs;
    inputs.tasks.connection = [reports](ConnectionStart start) { return stuck_connection(reports, std::move(start)); };
    inputs.timing.shutdown_budget = 50ms;
    inputs.timing.stop_wait = 60s;  // the thread itself is not stuck: it must report its end
    auto handle = start_engine(std::move(inputs));
    handle.send(Connect{ConnId{1}, plain_profile()});
    handle.send(Connect{ConnId{2}, plain_profile()});
    ASSERT_TRUE(heard.recv_for(30s));
    ASSERT_TRUE(heard.recv_for(30s));

    const auto before = std::chrono::steady_clock::now();
    handle.stop();
    EXPECT_GE(std::chrono::steady_clock::now() - before, 50ms) << "the tasks had their budget";
    std::vector<std::string> got = drain(heard);
    std::sort(got.begin(), got.end());
    EXPECT_THAT(got, testing::ElementsAre("released conn-1", "released conn-2"));
    EXPECT_EQ(log.matching("some connections did not close within the shutdown budget; abandoning them").size(), 1u);
    EXPECT_EQ(log.matching("did not stop within").size(), 0u);
}

TEST(Engine, AnEngineThreadThatDoesNotReportIsDetached) {
    LogCapture log("warn");
    auto [reports, heard] = hvx_core::channel<std::string>();
    auto gate = std::make_shared<std::latch>(1);
    StartInputs inputs;
    // This body blocks the engine thread itself, as a bug in a task could.
    inputs.tasks.connection = [gate, reports](ConnectionStart) -> asio::awaitable<void> {
        reports.send("blocking");
        gate->wait();
        co_return;
    };
    inputs.timing.stop_wait = 100ms;
    reports.reset();  // the task body holds the only sender
    auto handle = start_engine(std::move(inputs));
    handle.send(Connect{ConnId{1}, plain_profile()});
    ASSERT_TRUE(heard.recv_for(30s));
    handle.stop();
    EXPECT_EQ(log.matching("the engine thread did not stop within 2 s; detaching it").size(), 1u) << log.all();
    EXPECT_EQ(log.lines().size(), 1u) << "nothing more: the thread is given up as it is, " << log.all();

    gate->count_down();
    // The detached thread ends on its own; its runtime lets go of the last report sender then.
    const auto end = heard.recv_for(30s);
    EXPECT_EQ(end.status, hvx_core::RecvStatus::Disconnected);
}

}  // namespace

namespace {

// Says, when the shutdown closes its channel, whether its recording still takes its traffic.
asio::awaitable<void> recorded_connection(Reports reports, ConnectionStart start) {
    co_await asio::this_coro::throw_if_cancelled(false);
    for (;;) {
        const auto got = co_await async::receive(start.commands);
        if (got.status != hvx_core::RecvStatus::Value) break;
    }
    reports.send(start.shared->recordings.feed(start.conn) ? "recording fed at shutdown" : "recording closed before shutdown");
}

// Releasing the engine closes a recording that is still running, before the engine shuts down,
// and lets it save.
TEST(Engine, ARunningRecordingIsSavedWhenTheEngineStops) {
    auto [reports, heard] = hvx_core::channel<std::string>();
    hvx_test::TempDir dir;
    StartInputs inputs;
    inputs.tasks.connection = [reports](ConnectionStart start) { return recorded_connection(reports, std::move(start)); };
    auto handle = start_engine(std::move(inputs));
    const ConnId conn = handle.next_conn_id();
    handle.send(Connect{conn, plain_profile()});
    handle.send(StartRecording{conn, dir.path(), "at exit", "", {}});
    std::shared_ptr<recording::RecordingStatus> status;
    for (int i = 0; i < 2000 && !status; ++i) {
        status = handle.shared()->recordings.status(conn);
        if (!status) std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(status);
    handle.stop();
    EXPECT_EQ(drain(heard), (std::vector<std::string>{"recording closed before shutdown"}));
    EXPECT_TRUE(status->finished);
    EXPECT_EQ(status->phase, recording::RecordingPhase::Saved);
    const auto manifest = recording::parse_manifest(hvx_test::read_text(dir / "at exit" / "recording.json"));
    ASSERT_TRUE(manifest) << manifest.error();
    EXPECT_EQ(manifest->state, RecordingState::Complete);
    EXPECT_TRUE(manifest->ended_ms);
}

}  // namespace
