// node-opcua's client (tests/peers, node-opcua 2.186.4) against the bench server: the plant
// browsed and read, a clamped write read back, backwash arguments good and bad, the revised
// intervals, and the simulated alarms seen on the Server object and the Plant folder, the tank
// alarm raised by the server and acknowledged and confirmed by the client.
#include "bench_fixture.hpp"
#include "sim_simulator_fixture.hpp"
#include "peer_process.hpp"

#include <asio/steady_timer.hpp>

#include <nlohmann/json.hpp>

#include <hvx_test/source_tree.hpp>

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace opc_engine::sim;
using nlohmann::json;

constexpr std::int64_t raised_at = 1'700'000'145'000;  // the tank is at 7.10 m

// Once the client has made its refresh, it writes 1 to P102's setpoint; the tank level then
// passes its limit: the alarm task's step at that time raises the alarm on the server's thread.
struct RaiseTankAlarm {
    asio::steady_timer timer;
    std::function<ua::server::ServiceSet*()> services;  // null while no server runs
    std::shared_ptr<alarms::SimAlarms> alarms;
    bool raised = false;
    bool stopped = false;
    RaiseTankAlarm(asio::io_context& io, std::function<ua::server::ServiceSet*()> s, std::shared_ptr<alarms::SimAlarms> a)
        : timer(io), services(std::move(s)), alarms(std::move(a)) {
        arm();
    }
    void stop() {
        stopped = true;
        timer.cancel();
    }
    void arm() {
        timer.expires_after(std::chrono::milliseconds(20));
        timer.async_wait([this](std::error_code ec) {
            if (ec || stopped) return;
            if (auto* server = services()) {
                const auto* signal = server->address_space().find(sim_test::plant("Intake.P102.SpeedSetpoint"));
                const bool asked = signal && signal->value.value == opc_core::Value(opc_core::Variant(1.0));
                if (asked && !raised) {
                    raised = true;
                    if (auto event = alarms::follow_tank_level(*alarms, raised_at))
                        server->subscriptions().notify_event(event->source_node, *event);
                }
            }
            arm();
        });
    }
};

// What node-opcua's client saw of the plant, its values, methods and alarms.
void expect_plant_answers(const std::string& line, std::optional<int> exit_status, const std::string& user_name) {
    ASSERT_FALSE(line.empty()) << "node-opcua's client gave no answer";
    const json out = json::parse(line);
    ASSERT_FALSE(out.contains("error")) << out.dump();
    EXPECT_EQ(exit_status, 0);

    EXPECT_EQ(out["wrong_password"], "BadUserAccessDenied");
    auto has = [](const json& list, const char* name) { return std::find(list.begin(), list.end(), name) != list.end(); };
    EXPECT_TRUE(has(out["objects"], "2:Plant") && has(out["objects"], "3:DeviceSet")) << out["objects"].dump();
    EXPECT_EQ(out["plant"], json({"2:Intake", "2:Filtration", "2:Dosing", "2:Storage"}));
    EXPECT_EQ(out["p101"], json({"2:Speed", "2:SpeedSetpoint", "2:MotorCurrent", "2:Running", "2:FaultCode", "2:Start", "2:Stop"}));
    EXPECT_TRUE(has(out["server_notifiers"], "2:Plant")) << out["server_notifiers"].dump();
    EXPECT_EQ(out["plant_sources"], json({"2:P101", "2:P102", "2:F201", "2:F202", "2:T301", "2:RTU7"}));
    EXPECT_EQ(out["tank_conditions"], json({"2:LevelHigh"}));
    EXPECT_EQ(out["types"], json({{"speed", "ns=0;i=2368"}, {"fault", "ns=0;i=11238"}, {"running", "ns=0;i=63"},
                                  {"rtu", "ns=3;i=1002"}, {"level_high", "ns=0;i=9482"}}));
    EXPECT_EQ(out["level"], json({{"data_type", "ns=0;i=11"}, {"access", 5}, {"user_access", 5}, {"sampling", 100},
                                  {"historizing", true}, {"description", "Treated water level, radar."},
                                  {"display", "Level"}, {"browse", "2:Level"}}));
    EXPECT_EQ(out["volume"], json({{"unit", "m³"}, {"unit_id", ('M' << 16) | ('T' << 8) | 'Q'},
                                   {"namespace", "http://www.opcfoundation.org/UA/units/un/cefact"}, {"low", 0}, {"high", 2400}}));
    EXPECT_EQ(out["fault_code"], json({{"text", "none"}, {"enums", {{0, "none"}, {12, "overcurrent"}, {31, "dry run"}}}}));
    EXPECT_EQ(out["values"], json({{"p102_running", false}, {"f202_turbidity", 0}, {"f202_status", 0x808C0000u}}));
    EXPECT_EQ(out["write"], json({{"status", 0x00300000}, {"read_back", 2.0}}));
    EXPECT_EQ(out["write_float"], 0x80740000u);
    EXPECT_EQ(out["backwash"]["short"], json({{"status", 0x80AB0000u}, {"inputs", {0x803C0000u, 0}}, {"outputs", json::array()}}));
    EXPECT_EQ(out["backwash"]["good"], json({{"status", 0}, {"inputs", json::array()}, {"outputs", {4182}}}));
    EXPECT_EQ(out["backwash"]["other"], json({{"status", 0x80AB0000u}, {"inputs", {0, 0}}, {"outputs", json::array()}}));
    EXPECT_EQ(out["backwash"]["missing"]["status"], 0x80760000u);
    EXPECT_EQ(out["stop"], json({{"status", 0}, {"running", false}}));
    EXPECT_EQ(out["publishing_interval"], 250);
    EXPECT_EQ(out["sampling"], 100);  // the variable's own minimum, above the server's 10 ms

    // Every select clause resolves, the two-state texts and HighLimit included.
    for (const auto& status : out["select_results"]) EXPECT_EQ(status, 0) << out["select_results"].dump();
    EXPECT_EQ(out["refresh"], 0);
    // The refresh frames the retained conditions: at start only the station alarm.
    EXPECT_EQ(out["refreshed"], json({"ConditionRefresh started for subscription 2", "ns=2;s=Devices.RTU7.CommLoss",
                                      "ConditionRefresh finished: 1 retained conditions"}));
    const json& raised = out["raised"];
    EXPECT_EQ(raised["message"], "Tank T-301 level high: 7.10 m (limit 7.00 m)");
    EXPECT_EQ(raised["source"], "Tank T-301");
    EXPECT_EQ(raised["type"], "ns=0;i=9482");
    EXPECT_EQ(raised["high_limit"], 7.0);
    EXPECT_EQ(raised["severity"], 700);
    EXPECT_EQ(raised["acked_true_text"], "Acknowledged");
    EXPECT_TRUE(raised["active"] == true && raised["acked"] == false && raised["confirmed"] == false && raised["retain"] == true);
    const json& m = out["methods"];
    EXPECT_EQ(m["confirm_first"], 0x80AF0000u);       // Bad_InvalidState
    EXPECT_EQ(m["acknowledge"], 0);
    EXPECT_EQ(m["acked"]["acked"], true);
    EXPECT_EQ(m["acked"]["comment"], "seen");
    EXPECT_EQ(m["acked"]["user"], user_name);
    EXPECT_EQ(m["acknowledge_again"], 0x80CF0000u);   // Bad_ConditionBranchAlreadyAcked
    EXPECT_EQ(m["confirm"], 0);
    EXPECT_EQ(m["confirmed"]["confirmed"], true);
    EXPECT_EQ(m["confirmed"]["retain"], true);        // still active
    EXPECT_EQ(m["confirm_again"], 0x80D00000u);       // Bad_ConditionBranchAlreadyConfirmed
    EXPECT_EQ(m["stale"], 0x809A0000u);               // Bad_EventIdUnknown
    // A client watching the Plant folder receives both alarms along the notifier tree.
    EXPECT_EQ(out["plant_conditions"], json({"ns=2;s=Devices.RTU7.CommLoss", "ns=2;s=Storage.T301.LevelHigh"}));
}

// node-opcua's client on `url` with the bench's login: its one answer line and its exit status.
std::pair<std::string, std::optional<int>> run_plant_client(const std::string& url, const BenchLogin& login) {
    ua_test::PeerProcess peer({"node", hvx_test::source_path("libs/opc-engine/tests/peers/bench_plant_client.js").string(), url, login.user_name,
                               login.password.reveal()});
    const std::string line = peer.wait_line("{", 90'000);
    const auto exit_status = peer.wait(line.empty() ? 0 : ua_test::exit_grace_ms);
    return {line, exit_status};
}

TEST(SimBenchPeer, NodeOpcuaReadsWritesCallsAndHandlesTheAlarms) {
    const std::string dir = ua_test::use_peer_packages();
    if (dir.empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    // The client logs in by user name on the None endpoint, its password encrypted for the bench.
    auto options = sim_test::test_options();
    options.password_policy_none = true;
    sim_test::Bench bench(options);
    RaiseTankAlarm raise(bench.io, [&] { return bench.run->server().services.get(); }, bench.run->setup().alarm_state);
    std::thread server([&] { bench.io.run(); });
    const auto [line, exit_status] = run_plant_client(bench.run->url(), bench.run->setup().login);
    asio::post(bench.io, [&] {
        raise.stop();
        bench.run->stop();
    });
    server.join();
    expect_plant_answers(line, exit_status, bench.run->setup().login.user_name);
}

// The same client through the simulator's front port, with the server it starts for the client.
TEST(SimBenchPeer, NodeOpcuaThroughTheFrontGetsTheSameAnswers) {
    const std::string dir = ua_test::use_peer_packages();
    if (dir.empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    sim_test::wall_ms = 1'700'000'000'000;
    sim_test::steady_ms = 5'000'000;
    SimConfig config = sim_test::simulator_config();
    config.password_policy_none = true;
    config.clock = sim_test::fake_clock;
    ServerHooks hooks;
    hooks.background_tasks = false;  // the plant stays at the test's instant; the test raises the alarm
    sim_test::Simulator sim(config, hooks);
    RaiseTankAlarm raise(sim.io, [&]() -> ua::server::ServiceSet* {
        const auto entry = sim.control->server();
        return entry ? entry->services.get() : nullptr;
    }, sim.handle->alarms);
    std::atomic<bool> done{false};
    std::thread server([&] {
        while (!done) sim.io.run_for(std::chrono::milliseconds(50));
    });
    const std::string user = sim.handle->setup->login.user_name;
    const auto [line, exit_status] = run_plant_client(sim.url, sim.handle->setup->login);
    done = true;
    server.join();
    raise.stop();
    sim.stop();
    expect_plant_answers(line, exit_status, user);
}

}  // namespace
