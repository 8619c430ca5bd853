// Each fault switched on a running simulator, seen by our client through the front port: the four
// that replace the server (after one restart each) and the two that act on the served values.
#include "bench_session.hpp"
#include "sim_simulator_fixture.hpp"

#include <opc_engine/sim/expired_certificate.hpp>
#include <opc_engine/sim/model.hpp>

#include <gtest/gtest.h>

namespace {

using namespace opc_engine::sim;
using sim_test::Simulator;
using Mode = ua::wire::MessageSecurityMode;

asio::awaitable<std::optional<opc_core::DataValue>> read_level(ua::client::Session& session) {
    ua::wire::ReadValueId item;
    item.node_id = sim_test::plant("Storage.T301.Level");
    std::vector<ua::wire::ReadValueId> items{item};
    auto values = co_await session.read(items);
    if (!values || values->size() != 1) co_return std::nullopt;
    co_return values->front();
}

// What the client sees of a server fault: a text that names the effect, or empty when it is not seen.
using Look = std::function<asio::awaitable<std::string>(Simulator&)>;

TEST(SimFaultWire, EveryServerFaultActsOnTheWireAfterItsRestart) {
    struct Case {
        Fault fault;
        Look look;
        std::string seen;
    };
    const std::vector<Case> cases{
        {Fault::ReviseSampling,
         [](Simulator& sim) -> asio::awaitable<std::string> {
             auto session = co_await sim.connect();
             if (!session) co_return "no session";
             const auto id = co_await sim_test::create_subscription(*session);
             ua::wire::MonitoredItemCreateRequest item;
             item.item_to_monitor.node_id = sim_test::plant("Storage.T301.Level");
             item.requested_parameters.sampling_interval = 100;
             item.requested_parameters.queue_size = 1;
             ua::wire::CreateMonitoredItemsRequest request;
             request.subscription_id = id;
             request.items_to_create.push_back(item);
             auto answer = co_await session->request(request);
             const auto* created = answer ? std::get_if<ua::wire::CreateMonitoredItemsResponse>(&*answer) : nullptr;
             co_await session->disconnect();
             if (!created || created->results.size() != 1) co_return "no item";
             co_return fmt::format("sampling {}", created->results[0].revised_sampling_interval);
         },
         "sampling 1000"},
        {Fault::ShortTokenLifetime,
         [](Simulator& sim) -> asio::awaitable<std::string> {
             ua::client::ChannelOptions options;
             options.channel_lifetime_ms = 3'600'000;
             auto channel = co_await ua::client::Channel::open(sim.io.get_executor(), sim.url, options);
             if (!channel) co_return "no channel";
             const auto lifetime = (*channel)->token().revised_lifetime;
             co_await (*channel)->close();
             co_return fmt::format("token {} ms", lifetime);
         },
         "token 10000 ms"},
        {Fault::ExpiredCertificate,
         [](Simulator& sim) -> asio::awaitable<std::string> {
             const auto listed = co_await sim.endpoints();
             const auto expired = ua::pki::Certificate::from_pem(make_expired_certificate()->certificate_pem);
             if (listed.empty() || !expired) co_return "no endpoints";
             for (const auto& e : listed)
                 if (e.server_certificate != expired->der()) co_return "another certificate";
             co_return "the expired certificate";
         },
         "the expired certificate"},
        {Fault::RejectClientCertificates,
         [](Simulator& sim) -> asio::awaitable<std::string> {
             std::uint32_t failed = 0;
             auto session = co_await sim.connect(Mode::Sign, &failed);
             if (session) {
                 co_await session->disconnect();
                 co_return "accepted";
             }
             if (failed == 0) co_return "no answer";
             co_return failed == ua::status::Bad_CertificateUntrusted ? "untrusted" : fmt::format("0x{:08X}", failed);
         },
         "untrusted"},
    };
    for (const auto& c : cases) {
        const std::string name(fault_name(c.fault));
        Simulator sim;
        std::string before;
        sim.client([&]() -> asio::awaitable<void> { before = co_await c.look(sim); });
        EXPECT_NE(before, c.seen) << name << ": not before the switch";
        ASSERT_TRUE(sim.switch_fault(c.fault, true)) << name;
        EXPECT_EQ(sim.status().restarts, 1u) << name;
        std::string after;
        sim.client([&]() -> asio::awaitable<void> { after = co_await c.look(sim); });
        EXPECT_EQ(after, c.seen) << name;
    }
}

TEST(SimFaultWire, FrozenTimestampsStopSourceTimesWhileServerTimesMoveOn) {
    SimConfig config = sim_test::simulator_config();
    config.clock = sim_test::fake_clock;
    Simulator sim(config);
    std::optional<opc_core::DataValue> frozen, later;
    sim.client([&]() -> asio::awaitable<void> {
        auto session = co_await sim.connect();
        EXPECT_TRUE(session);
        if (!session) co_return;
        sim_test::wall_ms = 1'700'000'000'020;
        EXPECT_TRUE(sim.control->switch_fault(Fault::FrozenTimestamps, true, sim_test::wall_ms));
        while (sim.status().applied < sim.control->switch_count.load()) (void)co_await hvx_core::async::sleep_for(std::chrono::milliseconds(5));
        frozen = co_await read_level(*session);
        // Ten seconds on, another value switch rewrites every value.
        sim_test::wall_ms += 10'000;
        EXPECT_TRUE(sim.control->switch_fault(Fault::SensorFailure, true, sim_test::wall_ms));
        while (sim.status().applied < sim.control->switch_count.load()) (void)co_await hvx_core::async::sleep_for(std::chrono::milliseconds(5));
        later = co_await read_level(*session);
        co_await session->disconnect();
    });
    ASSERT_TRUE(frozen && later);
    EXPECT_EQ(sim.control->faults.frozen_at_ms.load(), 1'700'000'000'000u) << "cut to a multiple of 50 ms";
    EXPECT_EQ(frozen->source_timestamp, datetime_ticks(1'700'000'000'000));
    EXPECT_EQ(later->source_timestamp, frozen->source_timestamp);
    EXPECT_GT(later->server_timestamp.value_or(0), frozen->server_timestamp.value_or(0)) << "the server's own times move on";
    EXPECT_EQ(sim.status().restarts, 0u);
}

}  // namespace
