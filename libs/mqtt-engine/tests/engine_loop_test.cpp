// The command loop with stand-in sessions on a runtime the test drives: forwarding and its log lines,
// replacing and closing sessions with their waits, the generation rule, the packet list, the
// simulator's slow-consumer switch, recordings and the shutdown.
#include "engine_fixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

namespace {

using namespace mqtt_engine_test;
using namespace std::chrono_literals;
using mqtt_core::QoS;
using E = EngineCommand;
using testing::ElementsAre;

// Only "a" has a session here. What is sent to it must arrive as SessionCommands in the order
// handled, with the connection id dropped because the channel already belongs to one session. The
// two publishes that cannot be delivered, one to an id never started and one to a session that has
// ended, must each leave a log line instead.
TEST(EngineLoop, ForwardsCommandsInOrderAndLogsTheOnesItCannotDeliver) {
    EngineFixture f;
    f.handle(E{E::StartSession{EngineFixture::settings("a")}});
    const SubRequest sub{std::nullopt, "a/#", {QoS::AtLeastOnce, false, false, 0}};
    // The same message is used for three publishes; the request numbers 12, 14 and 15 tell them
    // apart, and 15 comes back as Some(15) in the log text.
    const Outgoing msg{"a/b", {1, 2}, QoS::AtMostOnce, false, {}};
    f.handle(E{E::Subscribe{"a", sub}});
    f.handle(E{E::Publish{"a", msg, 12}});
    f.handle(E{E::Rebirth{"a", "g", "e1", 13}});
    f.handle(E{E::HoldAcks{"a", true}});
    f.handle(E{E::Unsubscribe{"a", "a/#"}});
    // No session "b" was started, so this must reach the log and must not show up among the
    // commands of "a".
    f.handle(E{E::Publish{"b", msg, 14}});
    f.handle(E{E::Disconnect{"a", true}});
    EXPECT_THAT(f.sessions.commands("a"),
                ElementsAre(SessionCommand{SessionCommand::Subscribe{sub}}, SessionCommand{SessionCommand::Publish{12, msg}},
                            SessionCommand{SessionCommand::Rebirth{13, "g", "e1"}},
                            SessionCommand{SessionCommand::HoldAcks{true}},
                            SessionCommand{SessionCommand::Unsubscribe{"a/#"}},
                            SessionCommand{SessionCommand::Disconnect{true}}));

    // The session has ended by itself: its handle stays, and commands for it are reported.
    f.handle(E{E::Publish{"a", msg, 15}});
    // The lines stand in the order of handling: the publish to "b" came before the second publish
    // to "a". An unknown id is logged by its name alone, while an ended session's line also spells
    // out the whole command that was lost.
    EXPECT_THAT(f.log_texts(),
                ElementsAre("no connection b",
                            "a is not connected: Publish(Some(15), Outgoing { topic: \"a/b\", payload: [1, 2], qos: "
                            "AtMostOnce, retain: false, props: Properties([]) }) was not sent"));
    // The line is filed under the connection it concerns, not just worded with its name.
    EXPECT_EQ(f.shared->read([](const shared::State& s) { return s.log.back().conn; }), std::optional<std::string>("a"));
    EXPECT_EQ(f.conn("a")->status, SessionStatus{SessionStatus::Disconnected{}});
}

TEST(EngineLoop, StartSessionBuildsTheEntryFromTheSettings) {
    EngineFixture f;
    auto settings = EngineFixture::settings("a", "", "broker.example", 8883);
    // Version 3.1.1 is chosen so that the mqtt5 flag has to follow the settings and come out
    // false.
    settings.version = mqtt_core::Version::V311;
    f.handle(E{E::StartSession{settings}});
    const auto c = f.conn("a");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->url, "mqtt://broker.example:8883");
    EXPECT_EQ(c->name, "Broker a");
    EXPECT_FALSE(c->mqtt5);
    EXPECT_FALSE(c->tls);
    EXPECT_EQ(c->status, SessionStatus{SessionStatus::Connecting{}});
    // A status time of 0 would mean that the entry was created without stamping when Connecting
    // began.
    EXPECT_GT(c->status_since_ms, 0u);
    EXPECT_EQ(c->max_requests, 200u);
    EXPECT_EQ(c->max_packets, 5000u);
}

// Without brackets the port could not be told from the address: "::1" with port 1883 would read
// "::1:1883". An IPv4 host holds no colon and must stay bare.
TEST(EngineLoop, TheUrlOfAnIpv6HostKeepsItsBrackets) {
    EngineFixture f;
    f.handle(E{E::StartSession{EngineFixture::settings("v6", "", "::1", 1883)}});
    f.handle(E{E::StartSession{EngineFixture::settings("v4", "", "10.0.0.2", 1883)}});
    EXPECT_EQ(f.conn("v6")->url, "mqtt://[::1]:1883");
    EXPECT_EQ(f.conn("v4")->url, "mqtt://10.0.0.2:1883");
}

// The old session of "a" ignores the closing of its channel, so the replacement has to run out of
// its wait, abort the old one and go on. The entry must then be a new one, in the same place of
// the list and without anything the old session collected.
TEST(EngineLoop, ReplacingASessionAbortsTheOldOneWhenItDoesNotEndInTime) {
    engine::Timing timing;
    // The old session will not end by itself, so the whole wait is spent; 1 ms keeps the test
    // quick.
    timing.replace_wait = 1ms;
    EngineFixture f(timing);
    // "z" goes first so that "a" sits at index 1 with generation 2. An implementation that removed
    // the old entry and always put the fresh one first would then be noticed.
    f.handle(E{E::StartSession{EngineFixture::settings("z")}});
    f.handle(E{E::StartSession{EngineFixture::settings("a", "stubborn")}});
    // A packet and a sequence number of 40 are planted in the old entry, so that anything carried
    // over to the fresh one shows up in the checks below. The write names the current generation,
    // as a write with an older one is refused.
    f.shared->change_conn("a", f.conn("a")->generation, [](ConnState& c) {
        c.packet_seq = 40;
        c.packets.push_back(PacketRecord{});
    });
    f.handle(E{E::StartSession{EngineFixture::settings("a")}});
    // The abort cuts the old session's wait; it takes effect at its next step, after the new one started.
    EXPECT_THAT(f.sessions.whats("a"), ElementsAre("started#2", "closed#2", "started#3", "aborted#2"));

    // The list is copied out in one read, so all the checks below look at the same moment.
    const auto conns = f.shared->read([](const shared::State& s) { return s.conns; });
    ASSERT_EQ(conns.size(), 2u);
    EXPECT_EQ(conns[0].conn_id, "z");
    EXPECT_EQ(conns[1].conn_id, "a") << "the fresh entry takes the old one's place";
    // Generations are counted across all connections: "z" took 1, the old "a" took 2, and the
    // replacement takes 3.
    EXPECT_EQ(conns[1].generation, 3u);
    EXPECT_TRUE(conns[1].packets.empty());
    EXPECT_EQ(conns[1].packet_seq, 0u);
}

// With a wait of an hour, this test only finishes if the engine goes on as soon as the old session
// ends instead of sleeping through the wait.
TEST(EngineLoop, ASessionThatEndsInTimeIsNotAborted) {
    engine::Timing timing;
    timing.replace_wait = 1h;  // the wait ends when the old session does
    EngineFixture f(timing);
    f.handle(E{E::StartSession{EngineFixture::settings("a")}});
    f.handle(E{E::StartSession{EngineFixture::settings("a")}});
    // "closed#1" before "started#2" shows that the two sessions of one id do not overlap when the
    // old one ends in time.
    EXPECT_THAT(f.sessions.whats("a"), ElementsAre("started#1", "closed#1", "started#2"));
}

// A closed session that goes on running must not write into the next session of the same id.
TEST(EngineLoop, AClosedSessionLeftRunningCannotWriteIntoANewerOne) {
    engine::Timing timing;
    // The stubborn session outlasts this wait, which leads to the case under test: the engine
    // gives up waiting and the session keeps running.
    timing.close_wait = 1ms;
    EngineFixture f(timing);
    f.handle(E{E::StartSession{EngineFixture::settings("a", "stubborn")}});
    // Closing differs from replacing here: when the wait runs out, the session is let go without
    // an abort, which is why the generation rule is needed at all.
    f.handle(E{E::CloseSession{"a"}});
    EXPECT_THAT(f.sessions.whats("a"), ElementsAre("started#1", "closed#1")) << "left running, not aborted";
    EXPECT_FALSE(f.conn("a")) << "its state is forgotten";

    f.handle(E{E::StartSession{EngineFixture::settings("a")}});
    // Lets the old session take its next step. It then tries to write with generation 1 while the
    // entry for "a" already has generation 2, and the refusal is recorded as "stale write#1".
    f.sessions.release.notify();
    // The stale write happens in the old session's own coroutine, so the context has to be run
    // until the fourth report is there.
    f.run_until([&] { return f.sessions.whats("a").size() == 4; });
    EXPECT_THAT(f.sessions.whats("a"), ElementsAre("started#1", "closed#1", "started#2", "stale write#1"));
    EXPECT_EQ(f.conn("a")->status, SessionStatus{SessionStatus::Connecting{}}) << "the new entry is untouched";
}

TEST(EngineLoop, CloseSessionForAnUnknownIdStillClearsStaleStateAndStopsItsRecording) {
    EngineFixture f;
    // The entry is written straight into the shared state, so the engine has no session handle for
    // "x" and takes the path for an unknown id.
    f.shared->write([](shared::State& s) { ConnState c;
        c.conn_id = "x";
        s.conns.push_back(std::move(c)); });
    auto status = std::make_shared<RecordingStatus>("x", 1, "rec");
    {
        // The recordings map is shared between threads and is guarded by its own mutex, not by the
        // lock behind read and write.
        std::lock_guard lock(f.shared->recordings_mutex);
        // The last member is empty: this recording has no writer thread, so its state can only
        // change through the engine and stays where the engine puts it.
        f.shared->recordings["x"] = shared::RecordingEntry{std::make_shared<RecordingFeed>(), status, std::nullopt};
        ++f.shared->active_recordings;
    }
    // The missing handle is logged, but the engine must not return at that point: the entry and
    // the recording still have to be cleared.
    f.handle(E{E::CloseSession{"x"}});
    EXPECT_THAT(f.log_texts(), ElementsAre("no connection x"));
    EXPECT_FALSE(f.conn("x"));
    // The engine only asks for the stop, so the state is Stopping; no writer is there to carry it
    // further.
    EXPECT_EQ(status->state.load(), RecordingState::Stopping);
    // The counter was raised by hand to 1 above and must be lowered together with the stop, or the
    // engine would go on counting a recording that has ended.
    EXPECT_EQ(f.shared->active_recordings.load(), 0u);
}

// Clearing drops the rows and their byte total, which belong together. The sequence number and the
// packet counter describe the whole session and go on, so the next packet is 8 and not 1 again.
TEST(EngineLoop, ClearPacketsKeepsSequenceNumbersAndCounters) {
    EngineFixture f;
    f.handle(E{E::StartSession{EngineFixture::settings("a")}});
    // This is the first session of the fixture, so its generation is 1; with another number the
    // change would not be applied and the test would check an empty entry.
    f.shared->change_conn("a", 1, [](ConnState& c) {
        PacketRecord row;
        row.bytes = {0xC0, 0};
        row.seq = 7;
        c.packets.push_back(std::move(row));
        c.packet_seq = 7;
        c.packet_bytes = 2;
        c.packets_out = 7;
    });
    // Taken before both clears. From there the count goes up by one for clearing "a", by one for
    // clearing "q" although nothing is there, and by one for the log line about "q".
    const auto version = f.shared->read([](const shared::State& s) { return s.version; });
    f.handle(E{E::ClearPackets{"a"}});
    f.handle(E{E::ClearPackets{"q"}});
    const auto c = f.conn("a");
    EXPECT_TRUE(c->packets.empty());
    EXPECT_EQ(c->packet_bytes, 0u);
    EXPECT_EQ(c->packet_seq, 7u);
    EXPECT_EQ(c->packets_out, 7u);
    EXPECT_THAT(f.log_texts(), ElementsAre("no connection q"));
    EXPECT_EQ(f.shared->read([](const shared::State& s) { return s.version; }), version + 3)
        << "both clears count a change, and so does the log line";
}

// The fault has to reach sessions that already run when it is switched on as well as those started
// later, and only if their host and port are those of the bench broker. The cases below vary one
// of these at a time.
TEST(EngineLoop, TheSlowConsumerFaultHoldsAcksOfSessionsOnTheBenchBroker) {
    EngineFixture f;
    // No simulator runs yet, so the switch is only logged. It is not remembered either: the list
    // of faults checked further down holds just the two later ones.
    f.handle(E{E::SimFault{sim::SimFault::SlowConsumer, true}});
    EXPECT_THAT(f.log_texts(), ElementsAre("the simulator is not running"));

    // Started before the simulator and written as the IPv6 loopback address, this session must
    // still be recognised when the fault comes.
    f.handle(E{E::StartSession{EngineFixture::settings("early", "", "::1", 1884)}});
    f.handle(E{E::StartSim{nullptr}});
    f.handle(E{E::SimFault{sim::SimFault::SlowConsumer, true}});
    // Another fault reaches the simulator too but sends nothing to sessions: "early" has exactly
    // one command, the hold.
    f.handle(E{E::SimFault{sim::SimFault::KillEdgeNode, true}});
    EXPECT_THAT(f.faults, ElementsAre(std::pair{sim::SimFault::SlowConsumer, true}, std::pair{sim::SimFault::KillEdgeNode, true}));
    EXPECT_THAT(f.sessions.commands("early"), ElementsAre(SessionCommand{SessionCommand::HoldAcks{true}}));

    // The name "localhost" counts as the bench broker just as the loopback addresses do.
    f.handle(E{E::StartSession{EngineFixture::settings("local", "", "localhost", 1884)}});
    f.handle(E{E::StartSession{EngineFixture::settings("other-host", "", "127.0.0.2", 1884)}});
    f.handle(E{E::StartSession{EngineFixture::settings("other-port", "", "127.0.0.1", 1883)}});
    // A command sent straight after the start shows the order: if the hold came second, the
    // session could acknowledge messages before it.
    f.handle(E{E::Publish{"local", Outgoing{}, 1}});
    EXPECT_THAT(f.sessions.commands("local"), ElementsAre(SessionCommand{SessionCommand::HoldAcks{true}},
                                                          SessionCommand{SessionCommand::Publish{1, Outgoing{}}}))
        << "the hold comes before anything else";
    EXPECT_TRUE(f.sessions.commands("other-host").empty());
    EXPECT_TRUE(f.sessions.commands("other-port").empty());

    // A new simulator starts with the fault off.
    f.handle(E{E::StartSim{nullptr}});
    // Same host and port as the bench broker, so an empty command list can only mean that the
    // fault was forgotten with the old simulator.
    f.handle(E{E::StartSession{EngineFixture::settings("later", "", "127.0.0.1", 1884)}});
    EXPECT_TRUE(f.sessions.commands("later").empty());
}

TEST(EngineLoop, TheSharedStateHoldsTheRunningSimulatorsStatus) {
    engine::Timing timing;
    // The status is refreshed periodically, and a period of 1 ms lets the waits below end soon.
    timing.sim_status_period = std::chrono::milliseconds(1);
    EngineFixture f(timing);
    // Each call copies the current status, so the checks see fresh values and hold no reference
    // into the shared state.
    const auto status = [&] { return f.shared->read([](const shared::State& s) { return s.sim_status; }); };
    EXPECT_FALSE(status());
    f.handle(E{E::StartSim{nullptr}});
    ASSERT_TRUE(status()) << "the first status is there as soon as the simulator runs";
    EXPECT_TRUE(status()->faults.empty());
    EXPECT_EQ(status()->listen_address.port(), 1884);

    f.handle(E{E::SimFault{sim::SimFault::BrokerRestart, true}});
    f.handle(E{E::SimFault{sim::SimFault::KillEdgeNode, true}});
    // A switched fault appears with a later refresh, not at once, so the loop has to run until the
    // list has the expected length.
    f.run_until([&] { return status() && status()->faults.size() == 2; });
    // The order of the list does not follow the order of switching: BrokerRestart was switched on
    // first and stands second.
    EXPECT_THAT(status()->faults, ElementsAre(sim::SimFault::KillEdgeNode, sim::SimFault::BrokerRestart));
    f.handle(E{E::SimFault{sim::SimFault::BrokerRestart, false}});
    f.run_until([&] { return status() && status()->faults.size() == 1; });
    EXPECT_THAT(status()->faults, ElementsAre(sim::SimFault::KillEdgeNode));

    f.handle(E{E::StopSim{}});
    EXPECT_FALSE(status()) << "a stopped simulator leaves no status behind";
    f.shutdown();
}

TEST(EngineLoop, ASimulatorThatDoesNotStartIsLogged) {
    EngineFixture f;
    // The starter fails the way a taken port would, so the error text can be followed into the
    // log.
    f.inputs.sim_starter = [](const std::shared_ptr<const SimConfig>&,
                              asio::any_io_executor) -> hvx_core::Result<std::unique_ptr<engine::BenchSim>> {
        return hvx_core::fail("127.0.0.1:1884: Address already in use");
    };
    // The engine is built anew from the changed inputs, as the fixture had already made one with
    // its own starter.
    f.engine.emplace(f.context.get_executor(), f.inputs);
    f.handle(E{E::StartSim{nullptr}});
    // After the failed start there must be no half-made simulator left, so the fault is answered
    // as if none had been started.
    f.handle(E{E::SimFault{sim::SimFault::DropSparkplugMessage, true}});
    EXPECT_THAT(f.log_texts(), ElementsAre("the simulator did not start: 127.0.0.1:1884: Address already in use",
                                           "the simulator is not running"));
    // A simulator problem belongs to no connection, so the line carries no id.
    EXPECT_EQ(f.shared->read([](const shared::State& s) { return s.log.front().conn; }), std::nullopt);
}

// Of three start requests only the middle one may reach the starter: the first comes before there
// is a session, and the third finds a recording under way. Each refused request leaves one log
// line.
TEST(EngineLoop, RecordingsStartOncePerConnectionAndStop) {
    EngineFixture f;
    int starts = 0;
    f.inputs.recording_starter = [&](const engine::RecordingRequest& r, shared::EngineShared&,
                                     const EngineLimits& limits) -> hvx_core::Result<shared::RecordingEntry> {
        ++starts;
        // 1,073,741,824 bytes is 2 to the power of 30, the size limit the engine passes on when
        // nothing else is set.
        EXPECT_EQ(limits.recording_max_bytes, 1'073'741'824u);
        return shared::RecordingEntry{std::make_shared<RecordingFeed>(), std::make_shared<RecordingStatus>(r.id, 1, r.name),
                                      std::nullopt};
    };
    f.engine.emplace(f.context.get_executor(), f.inputs);
    // There is no session "a" yet, so the request is refused before the starter is called and does
    // not count in starts.
    f.handle(E{E::StartRecording{"a", "/tmp", "run"}});
    f.handle(E{E::StartSession{EngineFixture::settings("a")}});
    f.handle(E{E::StartRecording{"a", "/tmp", "run"}});
    f.handle(E{E::StartRecording{"a", "/tmp", "run"}});
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(f.shared->active_recordings.load(), 1u);
    f.handle(E{E::StopRecording{"a"}});
    // The first stop has already ended the recording for the engine, so the second is logged and
    // must not lower the counter below 0.
    f.handle(E{E::StopRecording{"a"}});
    // The status can still be looked up after the stop, which lets a reader follow the recording
    // to its end.
    EXPECT_EQ(f.shared->recording_status("a")->state, RecordingState::Stopping);
    EXPECT_EQ(f.shared->active_recordings.load(), 0u);
    EXPECT_THAT(f.log_texts(), ElementsAre("no connection a: nothing is recorded", "a is already being recorded",
                                           "a is not being recorded"));
}

// Each kind of work appears twice, once ending in time and once not: "a" and the first writer end,
// "b" and the second writer hang. The shutdown must come back in both cases and leave no thread
// behind in the shared entries.
TEST(EngineLoop, ShutdownEndsSessionsAndWritersWithinItsBounds) {
    engine::Timing timing;
    // Both bounds are certain to be used up by the hanging session and the hanging writer, so they
    // are kept at 1 ms.
    timing.session_shutdown = 1ms;
    timing.writer_shutdown = 1ms;
    EngineFixture f(timing);
    f.handle(E{E::StartSession{EngineFixture::settings("a")}});
    f.handle(E{E::StartSession{EngineFixture::settings("b", "stubborn")}});

    // This promise holds the second writer until the test has checked everything, so the shutdown
    // cannot have joined it.
    std::promise<void> writer_may_end;
    std::shared_future<void> may_end = writer_may_end.get_future().share();
    std::promise<void> finished_writer_ran;
    {
        // The entries are put in by hand, bypassing the start command, so the counter has to be
        // set to match them under the same lock.
        std::lock_guard lock(f.shared->recordings_mutex);
        f.shared->recordings["a"] = shared::RecordingEntry{
            std::make_shared<RecordingFeed>(), std::make_shared<RecordingStatus>("a", 1, "x"),
            hvx_core::WorkerThread("mqtt-recording", [&finished_writer_ran] { finished_writer_ran.set_value(); })};
        f.shared->recordings["b"] = shared::RecordingEntry{
            std::make_shared<RecordingFeed>(), std::make_shared<RecordingStatus>("b", 1, "y"),
            hvx_core::WorkerThread("mqtt-recording", [may_end] { may_end.wait(); })};
        f.shared->active_recordings = 2;
    }
    // Makes sure that the first writer has done its work before the shutdown begins; otherwise it
    // might miss the 1 ms bound on a busy machine.
    finished_writer_ran.get_future().wait();
    f.shutdown();

    EXPECT_THAT(f.sessions.whats("a"), ElementsAre("started#1", "closed#1")) << "asked to end";
    EXPECT_THAT(f.sessions.whats("b"), ElementsAre("started#2", "closed#2")) << "released, not aborted";
    EXPECT_EQ(f.shared->active_recordings.load(), 0u);
    {
        std::lock_guard lock(f.shared->recordings_mutex);
        // The entries themselves stay in the map after the shutdown; what must be gone is the
        // writer thread and the sender, while the status remains readable.
        for (const auto& [id, entry] : f.shared->recordings) {
            EXPECT_FALSE(entry.writer) << id << ": every writer was taken out, joined or given up";
            EXPECT_FALSE(entry.sender) << id;
            EXPECT_EQ(entry.status->state.load(), RecordingState::Stopping) << id;
        }
    }
    writer_may_end.set_value();  // the given-up writer ends on its own
}

}  // namespace
