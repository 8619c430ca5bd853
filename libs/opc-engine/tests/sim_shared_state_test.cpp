// The records a running bench simulator shares: the server link and the control as a start makes
// them, the server slot, and what letting go of the bench thread's handle does.
#include <opc_engine/sim/sim_config.hpp>
#include <opc_engine/sim/sim_handle.hpp>

#include <hvx_core/change_notice.hpp>

#include <hvx_test/support.hpp>

#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace opc_engine::sim;
namespace async = hvx_core::async;

TEST(SimSharedState, ADefaultConfigurationIsTheBenchs) {
    const SimConfig config;
    EXPECT_EQ(config.host, "127.0.0.1");
    EXPECT_FALSE(config.pki_dir) << "a temporary folder is made";
    EXPECT_FALSE(config.advertised_host);
    EXPECT_FALSE(config.user_cert);
    EXPECT_EQ(config.server_limit, 1000u);
    EXPECT_EQ(config.port, 4841);
    EXPECT_EQ(config.faults, FaultSet{});
    EXPECT_TRUE(config.trust_clients);
    EXPECT_FALSE(config.password_policy_none);
    EXPECT_TRUE(config.on_demand);
    EXPECT_EQ(config.tank_alarm, 2);
    EXPECT_EQ(config.endpoints, EndpointSet::All);
    EXPECT_FALSE(config.access.anonymous_read_only) << "anonymous sessions may change the conditions";
    const SimShared shared{config, "127.0.0.1", "opc.tcp://127.0.0.1:4841/halvex", "/tmp/pki", new_server_link(),
                           opc_engine::sim::alarms::new_alarms(config.tank_alarm, 1'700'000'000'000), config.faults, 4841,
                           asio::ip::make_address("127.0.0.1"), nullptr, {}};
    EXPECT_EQ(shared.config.port, shared.port);
}

TEST(SimSharedState, ANewLinkAndControlHoldNothingYet) {
    const auto link = new_server_link();
    EXPECT_FALSE(link->server_state.subscribe().borrow());
    EXPECT_EQ(link->client_count.subscribe().borrow(), 0u);
    EXPECT_FALSE(link->start_on_first_client.load());
    EXPECT_FALSE(link->start_request.arm([] {})) << "no start was asked for";
    link->start_request.disarm();

    SimControl control;
    const ServerStatus status = control.server_status.subscribe().borrow();
    EXPECT_FALSE(status.last_error);
    EXPECT_EQ(status.revision, 0u);
    EXPECT_EQ(status.applied, 0u);
    EXPECT_EQ(status.restarts, 0u);
    EXPECT_FALSE(status.stopped);
    EXPECT_EQ(control.switch_count.load(), 0u);
    EXPECT_EQ(control.faults.load().bits, 0);
    EXPECT_FALSE(control.server());
}

TEST(SimSharedState, TheServerSlotHoldsOneEntryAtATime) {
    SimControl control;
    auto first = std::make_shared<ServerEntry>();
    first->link = new_server_link();
    control.set_server(first);
    EXPECT_EQ(control.server(), first);
    auto second = std::make_shared<ServerEntry>();
    control.set_server(second);
    EXPECT_EQ(control.server(), second) << "an older entry is replaced";
    EXPECT_EQ(control.take_server(), second);
    EXPECT_FALSE(control.server());
}

// A task that waits for a notice nothing gives.
asio::awaitable<void> idle(std::shared_ptr<hvx_core::ChangeNotice> notice) {
    co_await async::wait_ready(*notice, std::nullopt);
}

TEST(SimSharedState, LettingGoOfTheHandleEndsItsTasksAndItsTemporaryFolder) {
    struct Case {
        const char* note;
        bool temporary;
    };
    for (const Case c : {Case{"a temporary PKI folder goes", true}, Case{"a given PKI folder stays", false}}) {
        asio::io_context io;
        auto notice = std::make_shared<hvx_core::ChangeNotice>();
        hvx_test::TempDir root;
        const auto pki = root.path() / "opc-sim-pki-test";
        std::filesystem::create_directories(pki / "own");
        std::ofstream(pki / "own" / "cert.der") << "x";
        async::TaskHandle forwarder, front, supervisor;
        {
            SimHandle handle;
            handle.pki_dir = pki;
            handle.temporary_pki = c.temporary;
            forwarder = async::TaskHandle::spawn(io.get_executor(), idle(notice), "test", "forwarder");
            front = async::TaskHandle::spawn(io.get_executor(), idle(notice), "test", "front");
            supervisor = async::TaskHandle::spawn(io.get_executor(), idle(notice), "test", "supervisor");
            handle.tasks.push_back(forwarder);
            handle.front = front;
            handle.supervisor = supervisor;
            handle.control = std::make_shared<SimControl>();
            SimHandle moved = std::move(handle);  // the moved-from handle lets go of nothing
            io.poll();
            EXPECT_FALSE(forwarder.finished()) << c.note;
            EXPECT_TRUE(std::filesystem::exists(pki)) << c.note;
        }
        io.poll();
        EXPECT_TRUE(forwarder.finished()) << c.note << ": the forwarders end";
        EXPECT_FALSE(front.finished()) << c.note << ": the front-end ends with its runtime";
        EXPECT_FALSE(supervisor.finished()) << c.note;
        EXPECT_EQ(std::filesystem::exists(pki), !c.temporary) << c.note;
        front.abort();
        supervisor.abort();
        io.poll();
    }
}

}  // namespace
