// The supervisor of a whole simulator, seen from its front port: the server that starts for the
// first client, fault switches that refresh values or replace the server (coalesced when queued
// together), failed restarts and the next attempt, the rejected certificates forgotten, and the
// stop.
#include "bench_session.hpp"
#include "sim_runtime_fixture.hpp"
#include "sim_simulator_fixture.hpp"

#include <opc_engine/sim/model.hpp>

#include <hvx_test/log_capture.hpp>

#include <asio/experimental/awaitable_operators.hpp>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace opc_engine::sim;
using sim_test::Simulator;

asio::awaitable<std::optional<opc_core::DataValue>> read_one(ua::client::Session& session, const char* id) {
    ua::wire::ReadValueId item;
    item.node_id = sim_test::plant(id);
    std::vector<ua::wire::ReadValueId> items{item};
    auto values = co_await session.read(items);
    if (!values || values->size() != 1) co_return std::nullopt;
    co_return values->front();
}

// The sampling interval the server grants an item asking for 100 ms.
asio::awaitable<double> granted_sampling(ua::client::Session& session) {
    const auto subscription = co_await sim_test::create_subscription(session);
    ua::wire::MonitoredItemCreateRequest item;
    item.item_to_monitor.node_id = sim_test::plant("Storage.T301.Level");
    item.requested_parameters.sampling_interval = 100;
    item.requested_parameters.queue_size = 1;
    ua::wire::CreateMonitoredItemsRequest request;
    request.subscription_id = subscription;
    request.items_to_create.push_back(item);
    auto answer = co_await session.request(request);
    const auto* created = answer ? std::get_if<ua::wire::CreateMonitoredItemsResponse>(&*answer) : nullptr;
    co_return created && created->results.size() == 1 ? created->results[0].revised_sampling_interval : -1;
}

TEST(SimSupervisor, NoServerRunsUntilTheFirstClientComes) {
    hvx_test::LogCapture log("info");
    Simulator sim;
    const auto started = log.matching("simulator started");
    ASSERT_EQ(started.size(), 1u) << log.all();
    EXPECT_NE(started[0].find("nodes=0"), std::string::npos) << started[0];
    EXPECT_NE(started[0].find("on_demand=true"), std::string::npos) << started[0];
    sim.run_until([] { return false; }, std::chrono::seconds(0));
    EXPECT_FALSE(sim.server_address());
    EXPECT_FALSE(sim.control->server());

    sim.client([&]() -> asio::awaitable<void> {
        auto session = co_await sim.connect();
        EXPECT_TRUE(session);
        if (!session) co_return;
        EXPECT_GE(sim.clients(), 1u) << "the session's connection is counted";
        auto level = co_await read_one(*session, "Storage.T301.Level");
        EXPECT_TRUE(level && level->status.value_or(0) == 0);
        co_await session->disconnect();
    });
    const auto first = log.matching("simulator server started for its first client");
    ASSERT_EQ(first.size(), 1u) << log.all();
    EXPECT_NE(first[0].find("nodes="), std::string::npos);
    const auto address = sim.server_address();
    ASSERT_TRUE(address);
    EXPECT_EQ(address->address(), asio::ip::make_address("127.0.0.1"));
    EXPECT_NE(address->port(), sim.handle->port) << "the server listens privately";
    EXPECT_TRUE(sim.control->server());
    EXPECT_FALSE(sim.status().last_error);
}

TEST(SimSupervisor, AValueFaultTakesEffectWithoutARestart) {
    SimConfig config = sim_test::simulator_config();
    config.clock = sim_test::fake_clock;  // the generator's ticks change nothing: only the switch writes
    Simulator sim(config);
    sim.client([&]() -> asio::awaitable<void> {
        auto session = co_await sim.connect();
        EXPECT_TRUE(session);
        if (!session) co_return;
        auto before = co_await read_one(*session, "Filtration.F201.Turbidity");
        EXPECT_TRUE(before && before->status.value_or(0) == 0);
        const auto address = sim.server_address();
        EXPECT_TRUE(sim.control->switch_fault(Fault::SensorFailure, true, sim_test::wall_ms));
        while (sim.status().applied < sim.control->switch_count.load()) (void)co_await hvx_core::async::sleep_for(std::chrono::milliseconds(5));
        auto after = co_await read_one(*session, "Filtration.F201.Turbidity");
        EXPECT_TRUE(after && after->status == ua::status::Bad_SensorFailure);
        EXPECT_EQ(sim.server_address(), address) << "the same server";
        co_await session->disconnect();
    });
    EXPECT_EQ(sim.status().restarts, 0u);
    EXPECT_EQ(sim.status().applied, 1u);
}

TEST(SimSupervisor, AServerFaultReplacesTheServerAndEndsItsConnections) {
    hvx_test::LogCapture log("off,opc_engine::sim::faults=info");
    Simulator sim;
    std::shared_ptr<ua::client::Session> old_session;
    sim.client([&]() -> asio::awaitable<void> { old_session = co_await sim.connect(); });
    ASSERT_TRUE(old_session);
    const auto old_address = sim.server_address();
    ASSERT_TRUE(sim.switch_fault(Fault::ShortTokenLifetime, true));
    EXPECT_EQ(sim.status().restarts, 1u);
    EXPECT_FALSE(sim.status().last_error);
    const auto restarted = log.matching("simulator restarted for a fault switch");
    ASSERT_EQ(restarted.size(), 1u) << log.all();
    EXPECT_NE(restarted[0].find("short_token: true"), std::string::npos) << restarted[0];
    ASSERT_TRUE(sim.server_address());
    EXPECT_NE(sim.server_address(), old_address);
    sim.client([&]() -> asio::awaitable<void> {
        // The old server's connection has ended.
        bool lost = false;
        while (auto notice = co_await old_session->next_notice())
            if (notice->kind == ua::client::NoticeKind::ConnectionLost || notice->kind == ua::client::NoticeKind::Ended) {
                lost = true;
                break;
            }
        EXPECT_TRUE(lost);
        auto session = co_await sim.connect();
        EXPECT_TRUE(session) << "a client that comes again is served by the new server";
        if (session) co_await session->disconnect();
    });
}

TEST(SimSupervisor, SwitchesQueuedTogetherCostOneRestart) {
    Simulator sim;
    sim.client([&]() -> asio::awaitable<void> {
        auto session = co_await sim.connect();
        if (session) co_await session->disconnect();
    });
    ASSERT_TRUE(sim.server_address());
    // Five switches made before the supervisor runs again.
    for (const auto& [fault, on] : std::vector<std::pair<Fault, bool>>{{Fault::ReviseSampling, true},
                                                                       {Fault::ShortTokenLifetime, true},
                                                                       {Fault::ReviseSampling, false},
                                                                       {Fault::SensorFailure, true},
                                                                       {Fault::ReviseSampling, true}})
        EXPECT_TRUE(sim.control->switch_fault(fault, on, sim_test::wall_ms));
    EXPECT_TRUE(sim.run_until([&] { return sim.status().applied == 5; }));
    EXPECT_EQ(sim.status().restarts, 1u);
    EXPECT_FALSE(switch_pending(sim.status(), sim.control->switch_count.load()));
}

TEST(SimSupervisor, ASwitchBeforeTheFirstClientShapesItsServer) {
    Simulator sim;
    ASSERT_TRUE(sim.switch_fault(Fault::ReviseSampling, true));
    EXPECT_FALSE(sim.server_address()) << "nothing starts for a switch";
    EXPECT_EQ(sim.status().restarts, 0u);
    sim.client([&]() -> asio::awaitable<void> {
        auto session = co_await sim.connect();
        EXPECT_TRUE(session);
        if (!session) co_return;
        EXPECT_EQ(co_await granted_sampling(*session), 1000.0);
        co_await session->disconnect();
    });
}

TEST(SimSupervisor, AFailedRestartIsReportedAndTheNextSwitchTriesAgain) {
    auto refuse = std::make_shared<bool>(false);
    ServerHooks hooks;
    hooks.run = [refuse](std::shared_ptr<ua::server::Server> server, std::shared_ptr<asio::ip::tcp::acceptor> listener,
                         hvx_core::WatchReceiver<bool>) -> asio::awaitable<std::optional<std::string>> {
        if (*refuse) co_return std::string("refused by the test");
        co_await server->run(*listener);
        co_return std::nullopt;
    };
    hvx_test::LogCapture log("off,opc_engine::sim::faults=warn");
    Simulator sim(sim_test::simulator_config(), hooks);
    sim.client([&]() -> asio::awaitable<void> {
        auto session = co_await sim.connect();
        if (session) co_await session->disconnect();
    });
    *refuse = true;
    ASSERT_TRUE(sim.switch_fault(Fault::RejectClientCertificates, true));
    EXPECT_EQ(sim.status().last_error, "simulator could not start: refused by the test");
    EXPECT_EQ(log.matching("simulator did not restart").size(), 1u) << log.all();
    EXPECT_FALSE(sim.server_address());
    EXPECT_FALSE(sim.control->server());
    // With no server and no first client to wait for, a client is closed at once and not counted.
    sim.client([&]() -> asio::awaitable<void> {
        const auto listed = co_await sim.endpoints();
        EXPECT_TRUE(listed.empty());
    });
    EXPECT_EQ(sim.clients(), 0u);

    *refuse = false;
    ASSERT_TRUE(sim.switch_fault(Fault::RejectClientCertificates, false));
    EXPECT_FALSE(sim.status().last_error);
    EXPECT_EQ(sim.status().restarts, 1u);
    EXPECT_TRUE(sim.server_address());
}

TEST(SimSupervisor, SwitchingRejectionOffForgetsTheRejectedCertificates) {
    Simulator sim;
    sim.client([&]() -> asio::awaitable<void> {
        auto session = co_await sim.connect();
        if (session) co_await session->disconnect();
    });
    const auto pki = sim.handle->pki_dir;
    auto plant_files = [&] {
        std::filesystem::create_directories(pki / "rejected" / "certs");
        std::ofstream(pki / "rejected" / "a.der") << "a";
        std::ofstream(pki / "rejected" / "certs" / "b.der") << "b";
    };
    plant_files();
    ASSERT_TRUE(sim.switch_fault(Fault::RejectClientCertificates, true));
    EXPECT_TRUE(std::filesystem::exists(pki / "rejected" / "a.der")) << "switched on: nothing is removed";
    ASSERT_TRUE(sim.switch_fault(Fault::RejectClientCertificates, false));
    EXPECT_FALSE(std::filesystem::exists(pki / "rejected" / "a.der"));
    EXPECT_FALSE(std::filesystem::exists(pki / "rejected" / "certs" / "b.der"));
    EXPECT_TRUE(std::filesystem::is_directory(pki / "rejected" / "certs")) << "the folders stay";
    EXPECT_EQ(sim.status().restarts, 2u);
}

TEST(SimSupervisor, AStopBehindQueuedSwitchesStopsWithoutThem) {
    hvx_test::LogCapture log("info");
    Simulator sim;
    std::shared_ptr<ua::client::Session> connected;  // still connected when the simulator stops
    sim.client([&]() -> asio::awaitable<void> { connected = co_await sim.connect(); });
    ASSERT_TRUE(connected);
    const auto pki = sim.handle->pki_dir;
    auto control = sim.control;
    EXPECT_TRUE(control->switch_fault(Fault::ShortTokenLifetime, true, sim_test::wall_ms));
    EXPECT_TRUE(control->switch_fault(Fault::ExpiredCertificate, true, sim_test::wall_ms));
    sim.stop();
    EXPECT_TRUE(control->server_status.subscribe().borrow().stopped);
    EXPECT_EQ(control->server_status.subscribe().borrow().restarts, 0u);
    EXPECT_EQ(control->server_status.subscribe().borrow().applied, 0u);
    EXPECT_FALSE(control->server());
    EXPECT_FALSE(control->server_link->server_state.subscribe().borrow());
    EXPECT_EQ(log.matching("simulator stopped").size(), 1u) << log.all();
    EXPECT_FALSE(std::filesystem::exists(pki)) << "the temporary PKI folder goes with the simulator";
    EXPECT_TRUE(log.matching("ERROR").empty()) << "the relays and tasks end quietly: " << log.all();
}

// A server whose run ends by itself (here: when the test says) is started again after a pause
// of 1 s, then 2 s when it ends again soon; the clients meanwhile wait at the front.
TEST(SimSupervisor, AServerThatEndsByItselfIsStartedAgainAfterAGrowingPause) {
    auto clock = std::make_shared<sim_test::ManualStepClock>();
    auto crash = std::make_shared<hvx_core::ChangeNotice>();
    auto runs = std::make_shared<int>(0);
    ServerHooks hooks;
    hooks.clock = clock;
    hooks.run = [crash, runs](std::shared_ptr<ua::server::Server> server, std::shared_ptr<asio::ip::tcp::acceptor>,
                              hvx_core::WatchReceiver<bool> stop) -> asio::awaitable<std::optional<std::string>> {
        using namespace asio::experimental::awaitable_operators;
        ++*runs;
        server->listening_port().store(1);
        const auto first = co_await (calmly(hvx_core::async::wait_ready(*crash, std::nullopt)) ||
                                     calmly(hvx_core::async::wait_ready(stop, std::nullopt)));
        if (first.index() == 0) co_return std::string("lost its socket");
        co_return std::nullopt;
    };
    hvx_test::LogCapture log("off,opc_engine::sim::faults=warn");
    Simulator sim(sim_test::simulator_config(), hooks);
    asio::io_context client_io;
    asio::ip::tcp::socket client(client_io);
    client.connect({asio::ip::make_address("127.0.0.1"), sim.handle->port});
    ASSERT_TRUE(sim.run_until([&] { return sim.server_address() && *runs == 1; }));

    auto ends_and_comes_back_after = [&](std::chrono::milliseconds pause, int run) {
        crash->notify();
        ASSERT_TRUE(sim.run_until([&] { return !sim.server_address() && sim.status().last_error; }));
        EXPECT_EQ(sim.status().last_error, "simulator server ended: lost its socket");
        clock->advance(pause - std::chrono::milliseconds(1));
        EXPECT_FALSE(sim.run_until([&] { return *runs == run; }, std::chrono::seconds(0))) << "still in its pause";
        sim.io.restart();
        sim.io.poll();
        EXPECT_EQ(*runs, run - 1);
        clock->advance(std::chrono::milliseconds(1));
        ASSERT_TRUE(sim.run_until([&] { return *runs == run && sim.server_address(); }));
        EXPECT_FALSE(sim.status().last_error) << "cleared by the start";
    };
    ends_and_comes_back_after(std::chrono::seconds(1), 2);
    ends_and_comes_back_after(std::chrono::seconds(2), 3);
    const auto ended = log.matching("simulator server ended by itself; starting it again");
    ASSERT_EQ(ended.size(), 2u) << log.all();
    EXPECT_NE(ended[0].find("pause_ms=1000"), std::string::npos) << ended[0];
    EXPECT_NE(ended[1].find("pause_ms=2000"), std::string::npos) << ended[1];
    EXPECT_EQ(sim.status().restarts, 0u) << "restarts count fault switches";
}

}  // namespace
