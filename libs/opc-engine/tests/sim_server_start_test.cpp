// One bench server behind the front: its private listener, the front's port in its endpoints, the
// 30 s bound on its readiness and the 5 s budget of its stop, on a clock the test moves.
#include "sim_runtime_fixture.hpp"

#include <opc_engine/sim/server_start.hpp>

#include <ua/client/channel.hpp>
#include <ua/server/server.hpp>

#include <hvx_test/log_capture.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <stdexcept>

namespace {

using namespace opc_engine::sim;
using sim_test::ManualStepClock;
namespace async = hvx_core::async;

struct Rig {
    asio::io_context io;
    std::shared_ptr<ManualStepClock> clock = std::make_shared<ManualStepClock>();
    hvx_test::TempDir pki;
    std::shared_ptr<FaultState> faults = std::make_shared<FaultState>();
    std::optional<hvx_core::Result<RunningServer>> started;

    void start(ServerRun run, std::uint16_t front_port = 4841, Tuning tuning = {}) {
        auto shared = sim_test::shared_for_test(pki.path(), front_port, ServerHooks{clock, std::move(run)});
        asio::co_spawn(io, [this, shared, tuning]() -> asio::awaitable<void> {
            started = co_await start_server(shared, faults, tuning);
        }, asio::detached);
    }
    bool drive(const std::function<bool()>& done, std::chrono::milliseconds step = std::chrono::milliseconds(2), int rounds = 1000) {
        return sim_test::drive_until(io, *clock, done, step, rounds);
    }
};

// A run that listens (as far as the start can see) and then waits for its stop token; `after`
// is what it does then.
ServerRun waits_for_stop(std::function<std::optional<std::string>()> after, std::shared_ptr<bool> ended = nullptr) {
    return [after, ended](std::shared_ptr<ua::server::Server> server, std::shared_ptr<asio::ip::tcp::acceptor>,
                          hvx_core::WatchReceiver<bool> stop) -> asio::awaitable<std::optional<std::string>> {
        struct Mark {
            std::shared_ptr<bool> ended;
            ~Mark() {
                if (ended) *ended = true;
            }
        } mark{ended};
        server->listening_port().store(1);
        for (;;) {
            const bool stopped = stop.borrow();
            if (stopped) break;
            const auto wake = co_await async::wait_ready(stop, std::nullopt);
            if (wake == async::Wake::Cancelled) co_return std::nullopt;
        }
        co_return after();
    };
}

TEST(SimServerStart, TuningTakesTheFourServerFaultsOnly) {
    EXPECT_EQ(tuning_of(FaultSet{0x0b}), Tuning{}) << "SensorFailure, FrozenTimestamps and LosePublishResponse";
    EXPECT_EQ(tuning_of(FaultSet{0x74}), (Tuning{true, true, true, true}));
    EXPECT_EQ(tuning_of(FaultSet{0x10 | 0x80}), (Tuning{false, true, false, false})) << "bits above 6 mean nothing";
    EXPECT_EQ(debug_text(Tuning{false, true, false, false}),
              "Tuning { revise_sampling: false, short_token: true, expired_certificate: false, reject_clients: false }");
}

// The real server: a private loopback port of its own, and endpoints that name the front's port.
TEST(SimServerStart, TheServerListensPrivatelyAndAdvertisesTheFrontPort) {
    Rig rig;
    rig.start({}, 4841);
    ASSERT_TRUE(rig.drive([&] { return rig.started.has_value(); }));
    ASSERT_TRUE(*rig.started) << rig.started->error();
    RunningServer& server = **rig.started;
    EXPECT_EQ(server.address.address(), asio::ip::make_address("127.0.0.1"));
    EXPECT_NE(server.address.port(), 0);
    EXPECT_NE(server.address.port(), 4841);
    EXPECT_GT(server.nodes, 50u);
    EXPECT_FALSE(server.generator_task.finished());
    EXPECT_FALSE(server.alarm_task.finished());

    std::vector<std::string> urls;
    bool asked = false;
    asio::co_spawn(rig.io, [&]() -> asio::awaitable<void> {
        const auto private_url = fmt::format("opc.tcp://127.0.0.1:{}/halvex", server.address.port());
        const ua::client::ChannelOptions none;
        auto channel = co_await ua::client::Channel::open(rig.io.get_executor(), private_url, none);
        if (!channel) co_return;
        auto answer = co_await (*channel)->get_endpoints(private_url);
        if (answer)
            for (const auto& e : answer->endpoints) urls.push_back(e.endpoint_url ? std::string(*e.endpoint_url) : std::string());
        co_await (*channel)->close();
        asked = true;
    }, asio::detached);
    rig.io.restart();
    for (int i = 0; i < 1000 && !asked; ++i) rig.io.run_one_for(std::chrono::milliseconds(20));
    ASSERT_EQ(urls.size(), 3u);
    for (const auto& url : urls) EXPECT_EQ(url, "opc.tcp://127.0.0.1:4841/halvex");

    hvx_test::LogCapture log("warn");
    bool stopped = false;
    asio::co_spawn(rig.io, [&]() -> asio::awaitable<void> {
        co_await stop_server(std::move(server), *rig.clock);
        stopped = true;
    }, asio::detached);
    ASSERT_TRUE(rig.drive([&] { return stopped; }));
    EXPECT_TRUE(log.lines().empty()) << log.all();
}

TEST(SimServerStart, AFailedRunOrOneThatNeverListensFailsTheStart) {
    struct Case {
        const char* note;
        ServerRun run;
        std::chrono::milliseconds fails_after;  // on the step clock
        const char* error;
    };
    auto ended = std::make_shared<bool>(false);
    const std::vector<Case> cases{
        {"the run ends at once with its text",
         [](auto, auto, auto) -> asio::awaitable<std::optional<std::string>> { co_return "no descriptors left"; },
         std::chrono::milliseconds(2), "simulator could not start: no descriptors left"},
        {"the run ends at once without a text",
         [](auto, auto, auto) -> asio::awaitable<std::optional<std::string>> { co_return std::nullopt; },
         std::chrono::milliseconds(2), "simulator could not start: the server did not start"},
        {"the run never listens",
         [ended](auto, auto, hvx_core::WatchReceiver<bool> stop) -> asio::awaitable<std::optional<std::string>> {
             struct Mark {
                 std::shared_ptr<bool> ended;
                 ~Mark() { *ended = true; }
             } mark{ended};
             co_await async::wait_ready(stop, std::nullopt);  // until aborted
             co_return std::nullopt;
         },
         std::chrono::seconds(30), "simulator could not start: the server did not start"},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.start(c.run);
        rig.io.poll();
        const auto before = c.fails_after - std::chrono::milliseconds(2);
        if (before.count() > 0) {
            // Just short of the bound the start still waits.
            EXPECT_FALSE(rig.drive([&] { return rig.started.has_value(); }, before, 1)) << c.note;
        }
        ASSERT_TRUE(rig.drive([&] { return rig.started.has_value(); }, std::chrono::milliseconds(2), 5)) << c.note;
        ASSERT_FALSE(*rig.started) << c.note;
        EXPECT_EQ(rig.started->error(), c.error) << c.note;
    }
    EXPECT_TRUE(*ended) << "the run that never listened was aborted and ended";
}

TEST(SimServerStart, ASetUpThatFailsComesBackUnchanged) {
    Rig rig;
    // The expired certificate is written into the PKI folder: a file where its folder must be
    // makes that fail.
    { std::ofstream(rig.pki.path() / "own") << "not a folder"; }
    rig.start({}, 4841, Tuning{false, false, true, false});
    ASSERT_TRUE(rig.drive([&] { return rig.started.has_value(); }));
    ASSERT_FALSE(*rig.started);
    EXPECT_TRUE(rig.started->error().starts_with("simulator")) << rig.started->error();
}

TEST(SimServerStart, TheStopReportsHowTheServerEnded) {
    struct Case {
        const char* note;
        std::function<std::optional<std::string>()> after_stop;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases{
        {"it ends at once", [] { return std::nullopt; }, {}},
        {"its run ends with an error", [] { return std::optional<std::string>("socket lost"); },
         {"simulator server ended with an error", "socket lost"}},
        {"its task throws", []() -> std::optional<std::string> { throw std::runtime_error("broken"); },
         {"simulator server task failed"}},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.start(waits_for_stop(c.after_stop));
        ASSERT_TRUE(rig.drive([&] { return rig.started.has_value(); })) << c.note;
        ASSERT_TRUE(*rig.started) << c.note;
        auto generator = (*rig.started)->generator_task;
        auto alarm = (*rig.started)->alarm_task;
        hvx_test::LogCapture log("off,opc_engine::sim=warn");
        bool stopped = false;
        asio::co_spawn(rig.io, [&]() -> asio::awaitable<void> {
            co_await stop_server(std::move(**rig.started), *rig.clock);
            stopped = true;
        }, asio::detached);
        rig.io.restart();
        rig.io.poll();
        EXPECT_TRUE(stopped) << c.note << ": the server ended, so no budget was waited for";
        EXPECT_TRUE(generator.finished()) << c.note;
        EXPECT_TRUE(alarm.finished()) << c.note;
        if (c.warnings.empty()) {
            EXPECT_TRUE(log.lines().empty()) << c.note << ": " << log.all();
        } else {
            const auto lines = log.matching(c.warnings[0]);
            ASSERT_EQ(lines.size(), 1u) << c.note << ": " << log.all();
            for (const auto& part : c.warnings) EXPECT_NE(lines[0].find(part), std::string::npos) << c.note << ": " << lines[0];
        }
    }
}

TEST(SimServerStart, AServerThatIgnoresItsStopIsAbortedAfterFiveSeconds) {
    Rig rig;
    auto ended = std::make_shared<bool>(false);
    // The run never looks at its token: it waits for a notice nothing gives.
    auto never = std::make_shared<hvx_core::ChangeNotice>();
    rig.start([ended, never](std::shared_ptr<ua::server::Server> server, auto, auto) -> asio::awaitable<std::optional<std::string>> {
        struct Mark {
            std::shared_ptr<bool> ended;
            ~Mark() { *ended = true; }
        } mark{ended};
        server->listening_port().store(1);
        co_await async::wait_ready(*never, std::nullopt);
        co_return std::nullopt;
    });
    ASSERT_TRUE(rig.drive([&] { return rig.started.has_value(); }));
    ASSERT_TRUE(*rig.started);
    hvx_test::LogCapture log("off,opc_engine::sim=warn");
    bool stopped = false;
    asio::co_spawn(rig.io, [&]() -> asio::awaitable<void> {
        co_await stop_server(std::move(**rig.started), *rig.clock);
        stopped = true;
    }, asio::detached);
    EXPECT_FALSE(rig.drive([&] { return stopped; }, std::chrono::milliseconds(4999), 1)) << "within the budget it waits";
    EXPECT_FALSE(*ended);
    ASSERT_TRUE(rig.drive([&] { return stopped; }, std::chrono::milliseconds(1), 3));
    rig.io.restart();
    rig.io.poll();
    EXPECT_TRUE(*ended) << "the server task was aborted";
    ASSERT_EQ(log.lines().size(), 1u) << log.all();
    EXPECT_NE(log.lines()[0].find("simulator server did not stop in time; aborting it"), std::string::npos);
}

}  // namespace
