// The engine thread, its command loop and the supervision of connection tasks, driven through the
// public handle with a replacement dialer (socket pairs) and stand-in work for the exchanges.
#include "fixture.hpp"

#include <mb_engine/engine_loop.hpp>

#include <mb_core/map.hpp>

#include <hvx_test/support.hpp>

#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <set>
#include <thread>

namespace {

using namespace mb_engine_test;
using mb_engine::conn::ConnState;
using mb_engine::engine::Command;
using mb_engine::engine::EngineHandle;
using mb_engine::shared::EngineState;
using mb_engine::transport::OpenError;

// A map of one writable coil, "relay" at 0.
std::string coil_map_json() {
    mb_core::Map map;
    map.title = "relays";
    mb_core::Register relay;
    relay.name = "relay";
    relay.kind = mb_core::RegisterKind::Coil;
    relay.writable = true;
    map.registers.push_back(std::move(relay));
    return map.to_json().value();
}

// What the log shows of a write or read: "pending", "done" or the error's text; nullopt when the
// log has no entry of the id.
template <class Entries>
std::optional<std::string> result_of(const Entries& log, std::uint64_t id) {
    for (const auto& entry : log) {
        if (entry.request_id != id) continue;
        using Result = decltype(entry.result);
        if (const auto* e = std::get_if<typename Result::Error>(&entry.result.value)) return e->text;
        return entry.result.value.index() == 0 ? "pending" : "done";
    }
    return std::nullopt;
}

class EngineTest : public testing::Test {
protected:
    void SetUp() override {
        hvx_test::write_text(maps_ / "dev.mbmap.json", holding_map_json(3));
        start();
    }

    void start(std::chrono::milliseconds retry_unit = 5ms) {
        mb_engine::engine::StartInputs inputs;
        inputs.maps_folder = maps_.path();
        inputs.repaint = [this] { ++repaints_; };
        inputs.transport = std::shared_ptr<mb_engine::transport::Dialer>(dialer_);
        inputs.timing.retry_unit = retry_unit;
        inputs.work = work_.work();
        auto started = EngineHandle::start(std::move(inputs));
        ASSERT_TRUE(started) << started.error();
        engine_.emplace(std::move(*started));
    }

    mb_engine::shared::Shared& shared() { return *engine_->shared(); }
    template <class C>
    void send(C c) {
        ASSERT_TRUE(engine_->send(Command{std::move(c)}));
    }
    bool wait_state(const std::string& id, const std::function<bool(const ConnState&)>& pred) {
        return wait_for(shared(), [&](const EngineState& s) {
            const auto* c = s.connection(id);
            return c && pred(c->state);
        });
    }
    // Adds a connection of its own and waits for its model: every command sent before it has been
    // handled by then. Counts one change.
    void fence() {
        const std::string id = "fence-" + std::to_string(++fences_);
        auto profile = tcp_profile(id, {});
        send(Command::Add{profile});
        ASSERT_TRUE(wait_for(shared(), [&](const EngineState& s) { return s.connection(id) != nullptr; }));
    }

    hvx_test::TempDir maps_;
    std::shared_ptr<PairDialer> dialer_ = std::make_shared<PairDialer>();
    FakeWork work_;
    std::atomic<int> repaints_{0};
    std::optional<EngineHandle> engine_;
    int fences_ = 0;
};

TEST_F(EngineTest, AddNeverConnectsAndStartDoes) {
    send(Command::Add{tcp_profile("a")});
    fence();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(dialer_->attempts(), 0u);
    EXPECT_EQ(state_of(shared(), "a")->value.index(), 0u) << "Disconnected at build";

    send(Command::Start{"a"});
    ASSERT_TRUE(wait_state("a", is_connected));
    EXPECT_EQ(dialer_->attempts(), 1u);
    // After a connection every enabled device is polled at once.
    ASSERT_TRUE(wait_for(shared(), [&](const EngineState&) { return !work_.taken().empty(); }));
    EXPECT_GT(repaints_.load(), 0);
}

TEST_F(EngineTest, UpsertConnectsOnlyWhilePollingIsOn) {
    send(Command::SetPolling{false});
    send(Command::Upsert{tcp_profile("a")});
    fence();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(dialer_->attempts(), 0u) << "the switch is remembered for later builds";
    EXPECT_FALSE(shared().snapshot().connection("a")->polling);

    send(Command::SetPolling{true});
    send(Command::Upsert{tcp_profile("a")});
    ASSERT_TRUE(wait_state("a", is_connected));

    // A rebuild drops the old link before the new task dials.
    send(Command::Upsert{tcp_profile("a")});
    ASSERT_TRUE(wait_for(shared(), [&](const EngineState&) { return dialer_->attempts() == 2; }));
    ASSERT_TRUE(wait_state("a", is_connected));
    const auto connections = shared().snapshot().connections;
    EXPECT_EQ(std::count_if(connections.begin(), connections.end(), [](const auto& c) { return c.profile.id == "a"; }), 1)
        << "a rebuild replaces the model in place";
}

TEST_F(EngineTest, FirstAttemptThatFailsIsNotRepeated) {
    dialer_->script({OpenError{"127.0.0.1:502: Connection refused", "a hint"}});
    send(Command::Add{tcp_profile("a")});
    send(Command::Start{"a"});
    ASSERT_TRUE(wait_state("a", is_failed));
    const auto failed = std::get<ConnState::Failed>(state_of(shared(), "a")->value);
    EXPECT_EQ(failed.message, "127.0.0.1:502: Connection refused");
    EXPECT_EQ(failed.hint, "a hint");
    std::this_thread::sleep_for(100ms);  // 20 back-off units
    EXPECT_EQ(dialer_->attempts(), 1u);

    // The user connects again.
    send(Command::Start{"a"});
    ASSERT_TRUE(wait_state("a", is_connected));
}

TEST_F(EngineTest, LostLinkIsRetriedWithGrowingBackOff) {
    // Connects, loses the link on the first poll, then fails six times before it comes back.
    dialer_->script({std::nullopt, OpenError{"down", {}}, OpenError{"down", {}}, OpenError{"down", {}},
                     OpenError{"down", {}}, OpenError{"down", {}}, OpenError{"down", {}}});
    std::atomic<bool> lost{false};
    work_.on_poll = [&](mb_engine::conn::Conn& c) -> asio::awaitable<void> {
        if (!lost.exchange(true)) dialer_->close_peer();
        co_await read_or_lose(c);
    };
    send(Command::Upsert{tcp_profile("a")});
    ASSERT_TRUE(wait_for(shared(), [&](const EngineState&) { return dialer_->attempts() == 8; }, 10000ms));
    ASSERT_TRUE(wait_state("a", is_connected));

    // Gaps after the loss: 1, 2, 4, 8, 16, 30 units of 5 ms (the first retry follows the loss,
    // which comes a moment after the first connection).
    const auto times = dialer_->attempt_times();
    const std::chrono::milliseconds expected[] = {10ms, 20ms, 40ms, 80ms, 150ms, 150ms};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_GE(times[i + 2] - times[i + 1], expected[i] - 1ms) << "retry " << i + 2;
}

TEST_F(EngineTest, StartDuringAnOutageKeepsTheReconnect) {
    // Connects and loses the link on the first poll. The user starts the connection (as opening
    // a view of a failed connection does) while the first retry is under way; the task takes the
    // start after that retry is refused, and the attempt it makes at once is refused as well.
    // Then the device accepts again.
    dialer_->script({std::nullopt, OpenError{"down", {}}, OpenError{"down", {}}});
    dialer_->hold(2);
    std::atomic<bool> lost{false};
    work_.on_poll = [&](mb_engine::conn::Conn& c) -> asio::awaitable<void> {
        if (!lost.exchange(true)) dialer_->close_peer();
        co_await read_or_lose(c);
    };
    send(Command::Upsert{tcp_profile("a")});
    ASSERT_TRUE(wait_for(shared(), [&](const EngineState&) { return dialer_->attempts() == 2; }));
    send(Command::Start{"a"});
    fence();  // the start waits in the connection's queue
    dialer_->release();

    ASSERT_TRUE(wait_state("a", is_connected)) << "the back-off redials after the refused start";
    EXPECT_EQ(dialer_->attempts(), 4u);
    EXPECT_TRUE(wait_for(shared(), [&](const EngineState&) { return work_.taken().size() >= 2; }))
        << "polling resumes";
}

TEST_F(EngineTest, LossIsReportedAndPollingOffDoesNotRedial) {
    engine_.reset();
    start(10s);
    work_.on_poll = [&](mb_engine::conn::Conn& c) -> asio::awaitable<void> {
        dialer_->close_peer();
        co_await read_or_lose(c);
    };
    send(Command::Upsert{tcp_profile("a")});
    ASSERT_TRUE(wait_state("a", is_failed));
    const auto failed = std::get<ConnState::Failed>(state_of(shared(), "a")->value);
    EXPECT_EQ(failed.message, "connection lost: connection closed by the other side");
    EXPECT_EQ(failed.hint, std::nullopt);

    // With polling off nothing redials on a timer; a queued poll request reconnects at once.
    send(Command::SetPolling{false});
    fence();
    EXPECT_EQ(dialer_->attempts(), 1u);
    work_.on_poll = nullptr;
    send(Command::ReadNow{1, "a"});
    ASSERT_TRUE(wait_state("a", is_connected));
    EXPECT_EQ(dialer_->attempts(), 2u);
}

TEST_F(EngineTest, PollNowQueuesARequestedPollAndConnects) {
    send(Command::Add{tcp_profile("a", {1, 2})});
    send(Command::ReadNow{9, "a"});  // no device has unit 9: nothing, not even a connection
    fence();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(dialer_->attempts(), 0u);

    send(Command::SetPolling{false});
    send(Command::ReadNow{2, "a"});
    send(Command::TryNow{2, "a"});
    ASSERT_TRUE(wait_for(shared(), [&](const EngineState&) { return work_.taken().size() == 2; }));
    for (const auto& p : work_.taken()) {
        EXPECT_EQ(p.device, 1u);
        EXPECT_EQ(p.purpose, mb_engine::purpose::requested);
    }
}

TEST_F(EngineTest, QueuedPollFailsWithTheFirstAttempt) {
    dialer_->script({OpenError{"no route", {}}});
    send(Command::Add{tcp_profile("a")});
    send(Command::StartScan{mb_engine::scanner::ScanSettings{mb_engine::scanner::UnitScan{1, 5, false, 10}}, "a"});
    ASSERT_TRUE(wait_state("a", is_failed));
    ASSERT_TRUE(wait_for(shared(), [](const EngineState& s) { return s.scan && !s.scan->running; }))
        << "the refused scan ends in the shared state";
    EXPECT_EQ(shared().snapshot().scan->total, 5u);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(dialer_->attempts(), 1u);
}

TEST_F(EngineTest, DisconnectEndsARunningScan) {
    send(Command::SetPolling{false});
    send(Command::Add{tcp_profile("a")});
    send(Command::StartScan{mb_engine::scanner::ScanSettings{mb_engine::scanner::RangeScan{1, 20, 0}}, "a"});
    ASSERT_TRUE(wait_for(shared(), [&](const EngineState&) { return work_.scan_steps > 2; }));
    const auto scan = shared().snapshot().scan;
    ASSERT_TRUE(scan && scan->running);
    EXPECT_EQ(scan->owner, "a");
    EXPECT_EQ(scan->total, 12u) << "20 addresses in blocks of 8, four tables";

    send(Command::Stop{"a"});
    ASSERT_TRUE(wait_state("a", [](const ConnState& s) { return s.value.index() == 0; }));
    EXPECT_FALSE(shared().snapshot().scan->running);
    EXPECT_TRUE(wait_for(shared(), [&](const EngineState&) { return dialer_->engine_end_closed(); }))
        << "the link is closed";
}

// Saved and commanded intervals alike poll no faster than every 10 ms: a saved 0 or 5 ms as well.
TEST_F(EngineTest, SavedAndCommandedIntervalsNeverPollBelowTenMilliseconds) {
    auto profile = tcp_profile("a", {1, 2, 3});
    profile.interval_ms = 0;              // a saved 0 for unit 1 ...
    profile.devices[1].interval_ms = 40;  // ... its own interval for unit 2
    profile.devices[2].interval_ms = 5;   // ... and one under 10 ms for unit 3
    const std::chrono::milliseconds built[] = {10ms, 40ms, 10ms};
    send(Command::Upsert{profile});
    ASSERT_TRUE(wait_for(shared(), [&](const EngineState&) {
        std::set<std::size_t> polled;
        for (const auto& p : work_.taken()) polled.insert(p.device);
        return polled.size() == 3;
    }));
    for (const auto& p : work_.taken()) EXPECT_EQ(p.interval, built[p.device]) << "device " << p.device;

    const std::size_t before = work_.taken().size();
    send(Command::SetUnitInterval{2, 5, "a"});
    ASSERT_TRUE(wait_for(shared(), [&](const EngineState&) {
        const auto polls = work_.taken();
        return std::any_of(polls.begin() + before, polls.end(),
                           [](const FakeWork::Poll& p) { return p.device == 1 && p.interval == 10ms; });
    }));
    const auto model = *shared().snapshot().connection("a");
    EXPECT_EQ(model.units[1].interval_ms, 5u) << "the views show the value sent";
    EXPECT_EQ(model.profile.devices[1].interval_ms, 5u);
    EXPECT_EQ(model.units[0].interval_ms, 0u);
}

TEST_F(EngineTest, LineTimingAndFramingOfEachTransport) {
    using mb_engine::TransportProfile;
    using mb_engine::transport::Framing;
    const mb_engine::LineSettings line_9600{9600, 8, mb_core::Parity::None, 1};
    const struct {
        const char* id;
        TransportProfile transport;
        std::optional<std::uint32_t> inter_frame_us;
        mb_engine::transport::LinkParams params;
        float char_time_us;
    } cases[] = {
        {"rtu", {TransportProfile::Rtu{"/dev/ttyUSB0", line_9600, true}}, std::nullopt, {Framing::Rtu, true, 4010, line_9600}, 1041.67f},
        {"gateway", {TransportProfile::RtuOverTcp{"gw", 502, std::nullopt, line_9600}}, 800, {Framing::Rtu, false, 800, line_9600}, 1041.67f},
        {"tcp", {TransportProfile::Tcp{"plc", 502, std::nullopt}}, 800, {Framing::Mbap, false, 0, std::nullopt}, 0.0f},
    };
    for (const auto& c : cases) {
        auto profile = tcp_profile(c.id);
        profile.transport = c.transport;
        profile.inter_frame_us = c.inter_frame_us;
        send(Command::Upsert{profile});
        ASSERT_TRUE(wait_for(shared(), [&](const EngineState&) {
            const auto polls = work_.taken();
            return !polls.empty() && polls.back().params == c.params;
        })) << c.id;
        const auto stats = shared().snapshot().connection(c.id)->stats;
        EXPECT_EQ(stats.inter_frame_us, c.params.inter_frame_us) << c.id;
        EXPECT_NEAR(stats.char_time_us, c.char_time_us, 0.01f) << c.id;
        send(Command::Remove{c.id});
    }

    // A connection without devices still connects; it polls nothing.
    send(Command::Upsert{tcp_profile("empty", {})});
    ASSERT_TRUE(wait_state("empty", is_connected));
}

TEST_F(EngineTest, DisablingAUnitStopsItsPolling) {
    send(Command::Upsert{tcp_profile("a", {1, 2})});
    ASSERT_TRUE(wait_for(shared(), [&](const EngineState&) { return work_.taken().size() >= 2; }));
    // The connection's own task applies the switch and then publishes it; polls after that leave
    // unit 1 alone.
    send(Command::SetUnitEnabled{1, false, "a"});
    ASSERT_TRUE(wait_for(shared(), [](const EngineState& s) { return !s.connection("a")->units[0].enabled; }));
    const auto before = work_.taken().size();
    std::this_thread::sleep_for(60ms);
    for (std::size_t i = before; i < work_.taken().size(); ++i) EXPECT_EQ(work_.taken()[i].device, 1u);
    EXPECT_EQ(shared().snapshot().connection("a")->units[0].status.value.index(), 4u) << "Disabled";

    send(Command::SetUnitEnabled{1, true, "a"});
    EXPECT_TRUE(wait_for(shared(), [](const EngineState& s) {
        const auto& unit = s.connection("a")->units[0];
        return unit.enabled && unit.status.value.index() == 0;
    })) << "NotPolled";
}

TEST_F(EngineTest, ReloadMapReplansAndABrokenMapStopsPolling) {
    send(Command::Upsert{tcp_profile("a")});
    ASSERT_TRUE(wait_for(shared(), [&](const EngineState&) { return !work_.taken().empty(); }));

    // Edited on disk without a reload: a rebuild keeps the cached map.
    hvx_test::write_text(maps_ / "dev.mbmap.json", "{ broken");
    send(Command::Upsert{tcp_profile("a")});
    fence();
    EXPECT_EQ(shared().snapshot().connection("a")->units[0].map_error, std::nullopt);

    send(Command::ReloadMap{"dev.mbmap.json"});
    fence();
    const auto unit = shared().snapshot().connection("a")->units[0];
    ASSERT_TRUE(unit.map_error);
    EXPECT_TRUE(unit.map_error->starts_with("dev.mbmap.json: ")) << *unit.map_error;
    EXPECT_EQ(unit.map, nullptr);
    EXPECT_TRUE(unit.readings.empty());
    // The task applies the changed map at its next turn: a later command to it that it publishes
    // shows that it has.
    send(Command::SetUnitInterval{1, 25, "a"});
    ASSERT_TRUE(wait_for(shared(), [](const EngineState& s) { return s.connection("a")->units[0].interval_ms == 25; }));
    const auto before = work_.taken().size();
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(work_.taken().size(), before) << "a device without map is not polled";

    hvx_test::write_text(maps_ / "dev.mbmap.json", holding_map_json(5));
    send(Command::SetMapsFolder{maps_.path()});
    ASSERT_TRUE(wait_for(shared(), [&](const EngineState& s) { return s.connection("a")->units[0].readings.size() == 5; }));
    ASSERT_TRUE(wait_for(shared(), [&](const EngineState&) { return work_.taken().size() > before; }));
}

TEST_F(EngineTest, BadMapNamesAreRefused) {
    auto profile = tcp_profile("a", {1, 2, 3});
    profile.devices[0].map_file = "../dev.mbmap.json";
    profile.devices[1].map_file = "missing.mbmap.json";
    send(Command::Add{profile});
    fence();
    const auto units = shared().snapshot().connection("a")->units;
    EXPECT_EQ(units[0].map_error, "\"../dev.mbmap.json\" is not a map file name");
    ASSERT_TRUE(units[1].map_error);
    EXPECT_TRUE(units[1].map_error->starts_with((maps_ / "missing.mbmap.json").string() + ": ")) << *units[1].map_error;
    EXPECT_EQ(units[2].map_error, std::nullopt);
    EXPECT_EQ(units[2].histories.size(), 3u);
}

TEST_F(EngineTest, CommandsForUnknownIdsChangeNothing) {
    send(Command::Add{tcp_profile("a")});
    fence();
    const auto before = shared().snapshot().version;
    send(Command::Start{"nope"});
    send(Command::Stop{"nope"});
    send(Command::SetUnitEnabled{1, false, "nope"});
    send(Command::SetUnitInterval{1, 50, "nope"});
    send(Command::ReadNow{1, "nope"});
    send(Command::Write{1, 0, 7, "nope", {1}});
    send(Command::StartRecording{"nope", maps_.path()});  // nothing to stop, no row: no change
    send(Command::StopRecording{});
    fence();
    EXPECT_EQ(shared().snapshot().version, before + 1) << "only the fence counted";

    send(Command::Remove{"nope"});
    fence();
    EXPECT_EQ(shared().snapshot().version, before + 3) << "Remove of an unknown id still counts";
}

TEST_F(EngineTest, RemoveDropsTheConnectionAndItsScan) {
    send(Command::SetPolling{false});
    send(Command::Add{tcp_profile("a")});
    send(Command::Add{tcp_profile("b")});
    send(Command::StartScan{mb_engine::scanner::ScanSettings{mb_engine::scanner::UnitScan{1, 3, false, 10}}, "a"});
    ASSERT_TRUE(wait_state("a", is_connected));
    // A scan of another connection first stops the running one.
    send(Command::StartScan{mb_engine::scanner::ScanSettings{mb_engine::scanner::UnitScan{1, 3, false, 10}}, "b"});
    ASSERT_TRUE(wait_for(shared(), [](const EngineState& s) { return s.scan && s.scan->owner == "b"; }));
    send(Command::Remove{"b"});
    fence();
    const auto s = shared().snapshot();
    EXPECT_EQ(s.connection("b"), nullptr);
    EXPECT_FALSE(s.scan) << "the scan section of the removed connection goes with it";
    EXPECT_TRUE(s.connection("a"));
}

TEST_F(EngineTest, SavingAConnectionAgainEndsItsScan) {
    send(Command::Upsert{tcp_profile("a")});
    send(Command::StartScan{mb_engine::scanner::ScanSettings{mb_engine::scanner::UnitScan{1, 3, false, 10}}, "a"});
    ASSERT_TRUE(wait_for(shared(), [&](const EngineState& s) { return work_.scan_steps > 2 && s.scan && s.scan->running; }));
    send(Command::Upsert{tcp_profile("a", {1, 2})});
    fence();
    const auto s = shared().snapshot();
    ASSERT_TRUE(s.scan) << "the scan's findings stay on show";
    EXPECT_EQ(s.scan->owner, "a");
    EXPECT_FALSE(s.scan->running) << "the new task never runs the old task's scan";
}

TEST_F(EngineTest, RecordingThatCannotStartLeavesANote) {
    send(Command::Add{tcp_profile("a")});
    // The folder would have to be made inside a plain file.
    send(Command::StartRecording{"a", maps_ / "dev.mbmap.json" / "rec"});
    fence();
    const auto s = shared().snapshot();
    EXPECT_FALSE(s.recording);
    ASSERT_TRUE(s.recording_note);
    EXPECT_TRUE(s.recording_note->starts_with("cannot record in " + (maps_ / "dev.mbmap.json" / "rec").string() + ": "));
}

TEST_F(EngineTest, WritesAreAnsweredInTheLog) {
    send(Command::Add{tcp_profile("a")});
    send(Command::Write{1, 0, 42, "a", {7}});
    // The write's answer is published by the connection's own task, which the fence does not wait for.
    ASSERT_TRUE(wait_for(shared(), [](const EngineState& s) {
        const auto* c = s.connection("a");
        return c && !c->writes.empty();
    })) << "the write was dropped";
    const auto writes = shared().snapshot().connection("a")->writes;
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].request_id, 42u);
    EXPECT_EQ(writes[0].result.value.index(), 3u) << "an error entry, never a silent drop";
}

TEST_F(EngineTest, SavingAConnectionAgainEndsTheWritesAndReadsItsTaskHeld) {
    // Writes and reads go over the link; the test's end of the pair is a device that holds the
    // first write without an answer.
    engine_.reset();
    work_.real_jobs = true;
    start();
    hvx_test::write_text(maps_ / "relay.mbmap.json", coil_map_json());
    auto profile = tcp_profile("a", {1, 2}, "relay.mbmap.json");
    profile.timeout_ms = 60000;  // the held write never times out by itself
    profile.readback = false;
    send(Command::Upsert{profile});
    ASSERT_TRUE(wait_state("a", is_connected));

    send(Command::Write{1, 0, 1, "a", {1}});
    ASSERT_FALSE(dialer_->receive().empty()) << "the switch's FC05 went out";
    ASSERT_TRUE(wait_for(shared(), [](const EngineState& s) {
        return result_of(s.connection("a")->writes, 1) == "pending";
    }));
    send(Command::Write{1, 0, 2, "a", {0}});
    send(Command::Request{1, 3, {mb_engine::engine::RequestRead{0, 1, mb_core::RegisterKind::Coil}}, "a"});
    // Unit 2's polling is switched off, which saves the connection again.
    profile.devices[1].enabled = false;
    send(Command::Upsert{profile});
    fence();
    const std::optional<std::string> unconfirmed{"not confirmed: the connection was restarted"};
    const std::optional<std::string> not_sent{"not sent: the connection was restarted"};
    {
        const auto s = shared().snapshot();
        const auto* a = s.connection("a");
        EXPECT_EQ(result_of(a->writes, 1), unconfirmed) << "it went out unanswered";
        EXPECT_EQ(result_of(a->writes, 2), not_sent);
        EXPECT_EQ(result_of(a->requests, 3), not_sent);
    }

    // The rebuilt connection writes again, and its old task has nothing more to say.
    ASSERT_TRUE(wait_for(shared(), [&](const EngineState& s) {
        return dialer_->attempts() == 2 && is_connected(s.connection("a")->state);
    }));
    send(Command::Write{1, 0, 4, "a", {1}});
    const auto request = dialer_->receive();
    ASSERT_FALSE(request.empty());
    dialer_->answer(request);  // an FC05 answer echoes the request
    ASSERT_TRUE(wait_for(shared(), [](const EngineState& s) {
        return result_of(s.connection("a")->writes, 4) == "done";
    }));
    EXPECT_EQ(result_of(shared().snapshot().connection("a")->writes, 1), unconfirmed);
}

TEST_F(EngineTest, StopEndsTheEngineAndLaterSendsFail) {
    send(Command::Upsert{tcp_profile("a")});
    ASSERT_TRUE(wait_state("a", is_connected));
    engine_->stop();
    EXPECT_FALSE(engine_->send(Command{Command::Start{"a"}}));
    EXPECT_TRUE(dialer_->engine_end_closed()) << "the shutdown closed the link";
    engine_->stop();  // a second stop does nothing
}

TEST_F(EngineTest, StopGivesUpAStuckEngine) {
    engine_.reset();
    auto blocked = std::make_shared<std::atomic<int>>(0);
    std::promise<void> release;
    work_.on_poll = [blocked,
                     released = release.get_future().share()](mb_engine::conn::Conn&) -> asio::awaitable<void> {
        // Blocks the engine thread until the test lets go: nothing the runtime does can end this.
        if (blocked->exchange(1) == 0) released.wait_for(60s);
        blocked->store(2);
        co_return;
    };
    mb_engine::engine::StartInputs inputs;
    inputs.maps_folder = maps_.path();
    inputs.transport = std::shared_ptr<mb_engine::transport::Dialer>(dialer_);
    inputs.timing.stop_wait = 50ms;
    inputs.work = work_.work();
    auto started = EngineHandle::start(std::move(inputs));
    ASSERT_TRUE(started);
    ASSERT_TRUE(started->send(Command{Command::Upsert{tcp_profile("a")}}));
    while (blocked->load() == 0) std::this_thread::sleep_for(1ms);
    started->stop();
    EXPECT_EQ(blocked->load(), 1) << "stop gave up the engine while it was still stuck";
    // The given-up thread still uses the fixture's work; let it finish before the fixture goes.
    release.set_value();
    while (blocked->load() != 2) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(100ms);
}

// The loop itself, on a runtime of the test's own.
struct LoopRun {
    asio::io_context context{1};
    std::shared_ptr<mb_engine::shared::Shared> shared = std::make_shared<mb_engine::shared::Shared>();
    hvx_test::TempDir maps;

    void run(hvx_core::Receiver<Command>& rx) {
        mb_engine::engine::RunInputs inputs;
        inputs.shared = shared;
        inputs.maps_folder = maps.path();
        inputs.transport = std::shared_ptr<mb_engine::transport::Dialer>(std::make_shared<PairDialer>());
        bool done = false;
        asio::co_spawn(context, mb_engine::engine::run(rx, std::move(inputs)), [&](std::exception_ptr) { done = true; });
        context.run_for(std::chrono::seconds(5));
        ASSERT_TRUE(done) << "the loop did not end";
    }
};

TEST(EngineLoop, ShutdownDiscardsTheCommandsQueuedBehindIt) {
    LoopRun loop;
    auto [tx, rx] = hvx_core::channel<Command>();
    tx.send(Command{Command::Add{tcp_profile("first")}});
    tx.send(Command{Command::Shutdown{}});
    tx.send(Command{Command::Add{tcp_profile("second")}});
    loop.run(rx);
    const auto s = loop.shared->snapshot();
    ASSERT_EQ(s.connections.size(), 1u);
    EXPECT_EQ(s.connections[0].profile.id, "first");
    EXPECT_FALSE(tx.send(Command{Command::Add{tcp_profile("third")}})) << "sends fail once the engine has ended";
}

TEST(EngineLoop, LosingEverySenderShutsDown) {
    LoopRun loop;
    auto [tx, rx] = hvx_core::channel<Command>();
    auto copy = tx;
    tx.send(Command{Command::Add{tcp_profile("a")}});
    copy.send(Command{Command::Add{tcp_profile("b")}});
    tx.reset();
    copy.reset();
    loop.run(rx);
    EXPECT_EQ(loop.shared->snapshot().connections.size(), 2u);
}

}  // namespace
