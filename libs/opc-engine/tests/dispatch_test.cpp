// The dispatch on a runtime the test drives itself: refusals with their texts, connection starts
// through a stand-in connection task, the fault switch and the simulator status mirror.
#include <opc_engine/engine/dispatch.hpp>

#include "fake_connection.hpp"

#include <asio/io_context.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace opc_engine;
using namespace opc_engine::engine;
using opc_engine_test::ConnectionProbe;
using testing::ElementsAre;
using testing::HasSubstr;

struct Dispatching : testing::Test {
    asio::io_context runtime{1};
    // Without outstanding work a poll would leave the runtime stopped for every later poll.
    asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(runtime);
    std::shared_ptr<ConnectionProbe> probe = std::make_shared<ConnectionProbe>();
    EngineContext ctx;
    std::int64_t wall_ms = 0;

    Dispatching() {
        ctx.executor = runtime.get_executor();
        ctx.shared = std::make_shared<shared::Shared>();
        ctx.settings = std::make_shared<EngineSettings>();
        fill_identity(*ctx.settings, "/pki");
        ctx.tasks = opc_engine_test::fake_tasks(probe);
        ctx.wall_ms = [this] { return wall_ms; };
    }

    void send(Command c) {
        dispatch(ctx, std::move(c));
        runtime.poll();
    }

    std::vector<std::string> error_texts() const {
        return ctx.shared->read([](const shared::State& s) {
            std::vector<std::string> out;
            for (const auto& e : s.errors) out.push_back(e.text);
            return out;
        });
    }
    std::optional<std::string> failure_under(RequestId id) const {
        return ctx.shared->read([&](const shared::State& s) -> std::optional<std::string> {
            const auto found = s.results.find(id);
            if (found == s.results.end()) return std::nullopt;
            return std::get<shared::Failed>(found->second.outcome).error.text;
        });
    }
    ConnectionProfile profile(std::string name) const {
        ConnectionProfile p;
        p.name = std::move(name);
        p.endpoint_url = "opc.tcp://plc:4840";
        p.policy = SecurityPolicy::Basic256Sha256;
        p.mode = SecurityMode::SignAndEncrypt;
        p.identity.value = UserIdentity::UserName{"operator", "secret"};
        p.advanced.keep_alive_count = 10;
        p.advanced.lifetime_count = 20;
        return p;
    }
};

TEST_F(Dispatching, CommandsForAnUnknownConnectionAreRefused) {
    send(Read{ConnId{9}, RequestId{1}, {}, {}});
    send(Disconnect{ConnId{9}});
    EXPECT_EQ(failure_under(RequestId{1}), "unknown connection: conn-9");
    EXPECT_THAT(error_texts(), ElementsAre("unknown connection: conn-9", "unknown connection: conn-9"));
    ctx.shared->read([](const shared::State& s) {
        EXPECT_EQ(s.results.size(), 1u) << "a Disconnect has no request: only the error queue hears of it";
        EXPECT_EQ(s.errors.back().conn, ConnId{9});
        EXPECT_EQ(s.errors.back().status, std::nullopt);
    });
}

TEST_F(Dispatching, ConnectStartsATaskThatGetsItsCommandsInOrder) {
    send(Connect{ConnId{3}, profile("Line 3")});
    ASSERT_EQ(probe->started.size(), 1u);
    EXPECT_TRUE(probe->started[0].persist);
    EXPECT_EQ(probe->started[0].profile.advanced.lifetime_count, 30u) << "the task gets the adjusted settings";
    ctx.shared->read([](const shared::State& s) {
        ASSERT_EQ(s.connections.size(), 1u);
        const auto& r = s.connections[0];
        EXPECT_EQ(r.conn, ConnId{3});
        EXPECT_EQ(r.name, "Line 3");
        EXPECT_EQ(r.endpoint_url, "opc.tcp://plc:4840");
        EXPECT_EQ(r.policy, SecurityPolicy::Basic256Sha256);
        EXPECT_EQ(r.mode, SecurityMode::SignAndEncrypt);
        EXPECT_EQ(r.user, "operator");
        EXPECT_EQ(r.state, shared::ConnState::Connecting);
        EXPECT_EQ(r.stamp, s.version);
        EXPECT_THAT(r.notes, ElementsAre("lifetime count 20 is below 3 x the keep-alive count (Part 4, 5.13.2); 30 is used"));
    });

    send(Browse{ConnId{3}, RequestId{1}, opc_core::NodeId{}});
    send(SetPublishing{ConnId{3}, SubId{2}, true});
    EXPECT_THAT(probe->received, ElementsAre(HasSubstr("Browse {"), HasSubstr("SetPublishing {")));
    EXPECT_EQ(failure_under(RequestId{1}), std::nullopt) << "forwarded, not answered by the dispatch";

    send(TestConnect{ConnId{4}, profile("probe")});
    ASSERT_EQ(probe->started.size(), 2u);
    EXPECT_FALSE(probe->started[1].persist);
}

TEST_F(Dispatching, AConnectionWhoseTaskEndedIsClosedUntilConnectedAgain) {
    send(Connect{ConnId{3}, profile("first")});
    send(Connect{ConnId{3}, profile("again")});
    EXPECT_THAT(error_texts(), ElementsAre("conn-3 is already connected or connecting; Disconnect it first"));
    EXPECT_EQ(probe->started.size(), 1u);

    send(Connect{ConnId{5}, profile("other")});
    send(Disconnect{ConnId{3}});
    EXPECT_EQ(probe->ended, 1);
    send(Browse{ConnId{3}, RequestId{8}, opc_core::NodeId{}});
    EXPECT_EQ(failure_under(RequestId{8}), "the connection is closed: conn-3");
    EXPECT_EQ(error_texts().back(), "the connection is closed: conn-3");

    send(Connect{ConnId{3}, profile("again")});
    EXPECT_EQ(probe->started.size(), 3u);
    ctx.shared->read([](const shared::State& s) {
        ASSERT_EQ(s.connections.size(), 2u) << "the record is replaced, not added";
        EXPECT_EQ(s.connections[0].conn, ConnId{3}) << "at its old place";
        EXPECT_EQ(s.connections[0].name, "again");
        EXPECT_EQ(s.connections[1].conn, ConnId{5});
    });
}

TEST_F(Dispatching, EndpointDiscoveryGetsTheIdentityAndTheOwnThumbprint) {
    send(GetEndpoints{RequestId{4}, "opc.tcp://plc:4840"});
    EXPECT_EQ(failure_under(RequestId{4}), "endpoint discovery is not available") << "an engine without the task still answers";

    auto seen = std::make_shared<std::vector<EndpointsStart>>();
    ctx.tasks.endpoints = [seen](EndpointsStart start) -> asio::awaitable<void> {
        seen->push_back(std::move(start));
        co_return;
    };
    pki::CertSummary own;
    own.sha1 = "AA:BB";
    ctx.shared->write([&](shared::State& s, std::uint64_t) { s.own_certificate = own; });
    send(GetEndpoints{RequestId{5}, "opc.tcp://plc:4840"});
    ASSERT_EQ(seen->size(), 1u);
    EXPECT_EQ((*seen)[0].request, RequestId{5});
    EXPECT_EQ((*seen)[0].url, "opc.tcp://plc:4840");
    EXPECT_EQ((*seen)[0].own_thumbprint, "AA:BB");
    EXPECT_EQ((*seen)[0].identity.certificate_path, std::filesystem::path("/pki/own/cert.der"));
    EXPECT_EQ((*seen)[0].identity.key_path, std::filesystem::path("/pki/own/private/key.pem"));
    EXPECT_EQ((*seen)[0].identity.application_name, "Halvex 0.2.0");
    EXPECT_THAT((*seen)[0].identity.application_uri, testing::MatchesRegex("urn:.+:halvex"));
}

TEST_F(Dispatching, FaultSwitchesReachTheSimulatorAndItsStatusIsMirrored) {
    send(SetSimFault{Fault::FrozenTimestamps, true});
    EXPECT_THAT(error_texts(), ElementsAre("no simulator is attached, so frozen-timestamps was not changed"));

    auto [commands_tx, commands_rx] = hvx_core::channel<sim::SupervisorCommand>();
    auto control = std::make_shared<SimControl>();
    control->url = "opc.tcp://127.0.0.1:4841/halvex";
    control->faults.faults = 0x81;  // a bit beyond the seven defined ones
    control->commands = commands_tx;
    auto status = control->server_status.subscribe();
    send(AttachSimulator{control});
    auto slot = [&] { return ctx.shared->read([](const shared::State& s) { return s.simulator; }); };
    ASSERT_TRUE(slot()) << "filled at once";
    EXPECT_EQ(slot()->url, "opc.tcp://127.0.0.1:4841/halvex");
    EXPECT_EQ(slot()->faults, 0x01);
    EXPECT_FALSE(slot()->switch_pending);

    wall_ms = 1'700'000'000'049;  // ...:00.049
    send(SetSimFault{Fault::FrozenTimestamps, true});
    EXPECT_EQ(control->faults.frozen_at_ms.load(), 1'700'000'000'000u);
    EXPECT_EQ(control->switch_count.load(), 1u);
    EXPECT_EQ(commands_rx.try_recv().value, sim::SupervisorCommand{sim::FaultSwitch{1}});
    EXPECT_EQ(status.borrow().revision, 1u) << "the engine moves the revision on with the switch";
    EXPECT_EQ(slot()->faults, 0x03);
    EXPECT_TRUE(slot()->switch_pending) << "the supervisor has not dealt with switch 1 yet";

    wall_ms = 1'700'000'005'000;
    send(SetSimFault{Fault::FrozenTimestamps, true});
    EXPECT_EQ(control->switch_count.load(), 1u) << "no change, no switch";
    EXPECT_FALSE(commands_rx.try_recv());
    EXPECT_EQ(control->faults.frozen_at_ms.load(), 1'700'000'000'000u) << "the first freeze time stays";

    control->server_status.modify([](sim::ServerStatus& v) {
        v.applied = 1;
        v.restarts = 2;
        v.last_error = "port taken";
    });
    runtime.poll();
    EXPECT_FALSE(slot()->switch_pending);
    EXPECT_EQ(slot()->restarts, 2u);
    EXPECT_EQ(slot()->error, "port taken");

    send(SetSimFault{Fault::FrozenTimestamps, false});
    EXPECT_EQ(control->switch_count.load(), 2u);
    EXPECT_EQ(slot()->faults, 0x01);
    EXPECT_TRUE(slot()->switch_pending);

    control->server_status.modify([](sim::ServerStatus& v) { v.stopped = true; });
    runtime.poll();
    EXPECT_TRUE(slot()->stopped);
    EXPECT_FALSE(slot()->switch_pending) << "a stopped supervisor deals with nothing more";
    const auto version = ctx.shared->read([](const shared::State& s) { return s.version; });
    control->server_status.modify([](sim::ServerStatus& v) { ++v.revision; });
    runtime.poll();
    EXPECT_EQ(ctx.shared->read([](const shared::State& s) { return s.version; }), version)
        << "the mirror ended with the stop and left the slot as it was";
    send(Disconnect{ConnId{1}});  // the next dispatch collects the ended mirror
    EXPECT_TRUE(ctx.engine_tasks.empty());
}

}  // namespace
