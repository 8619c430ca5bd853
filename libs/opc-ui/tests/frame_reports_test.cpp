// The two reports the frame collects before anything else: the bench simulator's start-up and the
// connects that waited for their secret, fed by hand through their channels.
#include <opc_ui/frame/bench_start.hpp>
#include <opc_ui/frame/deferred_connects.hpp>

#include <gtest/gtest.h>

#include <variant>
#include <vector>

namespace {

namespace engine = opc_engine::engine;
namespace sim = opc_engine::sim;
using namespace opc_ui::frame;

// The callback from sink() keeps a pointer to this object, so it must not outlive it. Each
// fixture's take() builds a fresh callback, but all of them append to the one vector, so commands
// add up over several calls within a test.
struct Sent {
    std::vector<engine::Command> commands;
    SendCommand sink() {
        return [this](engine::Command c) { commands.push_back(std::move(c)); };
    }
};

// Plays the simulator's thread: the test holds the sending end in `report`, while the link owns
// the receiving end. The link starts out as in a run that expects the bench, and a test that needs
// another state changes it before take().
struct BenchFixture : ::testing::Test {
    BenchLink bench;
    std::optional<std::string> start_error;
    Sent sent;
    hvx_core::Sender<sim::BenchStatus> report;
    void SetUp() override {
        auto [tx, rx] = hvx_core::channel<sim::BenchStatus>();
        report = std::move(tx);
        bench.expected = true;
        bench.start.emplace(std::move(rx));
    }
    bool take() { return take_bench_start(bench, start_error, sent.sink()); }
};

// The sending end is still alive here and nothing has been sent. That must count as waiting,
// unlike a sending end that is gone, which is reported as a failure.
TEST_F(BenchFixture, NothingHappensBeforeTheReport) {
    EXPECT_FALSE(take());
    EXPECT_TRUE(bench.starting());
    EXPECT_TRUE(sent.commands.empty());
    EXPECT_FALSE(start_error);
}

TEST_F(BenchFixture, AFailedStartShowsItsTextAndAttachesNothing) {
    report.send(sim::BenchFailed{"cannot bind 127.0.0.1:4841"});
    EXPECT_TRUE(take());
    EXPECT_EQ(start_error, "The bench simulator did not start: cannot bind 127.0.0.1:4841");
    EXPECT_FALSE(bench.starting());
    EXPECT_FALSE(bench.url);
    EXPECT_FALSE(bench.attached);
    EXPECT_TRUE(sent.commands.empty());
    // The first call consumed the report and ended the starting state, so calling again on later
    // frames neither reports a change nor repeats the error.
    EXPECT_FALSE(take()) << "the channel is used once";
}

TEST_F(BenchFixture, AThreadThatEndedWithoutAReportIsAFailure) {
    // Assigning an empty sender destroys the sending end made in SetUp without a value having
    // passed through it, which is what the receiver sees when the thread dies early.
    report = {};
    EXPECT_TRUE(take());
    EXPECT_EQ(start_error, "The bench simulator did not start: the simulator's start-up task ended");
    EXPECT_TRUE(sent.commands.empty());
}

TEST_F(BenchFixture, AStartedBenchIsAttachedToTheEngine) {
    auto control = std::make_shared<sim::SimControl>();
    // The same control pointer must come out twice: in bench.attached and inside the command for
    // the engine.
    report.send(sim::BenchUp{"opc.tcp://127.0.0.1:40001/halvex", control, nullptr});
    EXPECT_TRUE(take());
    EXPECT_FALSE(start_error);
    EXPECT_EQ(bench.url, "opc.tcp://127.0.0.1:40001/halvex");
    EXPECT_EQ(bench.attached, control);
    // This has to be an ASSERT, since the lines below index the first element and would read past
    // the end of an empty vector.
    ASSERT_EQ(sent.commands.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<engine::AttachSimulator>(sent.commands[0]));
    EXPECT_EQ(std::get<engine::AttachSimulator>(sent.commands[0]).control, control);
}

TEST_F(BenchFixture, ARunThatDidNotStartTheBenchPollsNothing) {
    // A report is waiting in the channel, yet take() must return false and leave the error unset:
    // `expected` decides before the report counts.
    bench.expected = false;
    report.send(sim::BenchFailed{"x"});
    EXPECT_FALSE(take());
    EXPECT_FALSE(start_error);
}

struct ConnectFixture : ::testing::Test {
    std::vector<PendingConnect> pending;
    std::vector<opc_ui::Profile> profiles;
    Sent sent;
    // Queues the receiving end and hands the sending end to the test, so the order of add() calls
    // is the order of `pending`. Letting the returned sender go out of scope unused stands for a
    // worker that ended without an answer.
    hvx_core::OneshotSender<opc_ui::live::ConnectReply> add(std::string id, std::uint32_t conn) {
        auto [tx, rx] = hvx_core::oneshot<opc_ui::live::ConnectReply>();
        pending.push_back(PendingConnect{std::move(rx), std::move(id), opc_engine::ConnId{conn}});
        return std::move(tx);
    }
    ConnectFailures take() { return take_deferred_connects(pending, profiles, sent.sink()); }
    static opc_engine::ConnectionProfile engine_profile(std::string name) {
        opc_engine::ConnectionProfile p;
        p.name = std::move(name);
        return p;
    }
};

TEST_F(ConnectFixture, TheSecondAnsweringFirstIsConnectedWhileTheFirstStaysQueued) {
    auto first = add("plant-a", 1);
    auto second = add("plant-b", 2);
    std::move(second).send(opc_ui::live::Ready{engine_profile("Plant B")});
    const ConnectFailures failures = take();
    EXPECT_TRUE(failures.dropped.empty());
    ASSERT_EQ(sent.commands.size(), 1u);
    // std::get throws if the command is of another kind, so this line also checks that a Connect
    // was sent.
    const auto& connect = std::get<engine::Connect>(sent.commands[0]);
    EXPECT_EQ(connect.conn.value, 2u);
    EXPECT_EQ(connect.profile.name, "Plant B");
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].profile_id, "plant-a");

    std::move(first).send(opc_ui::live::Ready{engine_profile("Plant A")});
    take();
    // The sent commands are not cleared between the two rounds, so the connect for plant-a is the
    // second element, behind the one for plant-b.
    ASSERT_EQ(sent.commands.size(), 2u);
    EXPECT_EQ(std::get<engine::Connect>(sent.commands[1]).conn.value, 1u);
    EXPECT_TRUE(pending.empty());
}

TEST_F(ConnectFixture, FailuresDropTheRowAndNameTheProfileOrItsIdOnceDeleted) {
    opc_ui::Profile kept;
    kept.id = "plant-a";
    kept.name = "Plant A";
    profiles.push_back(kept);
    add("plant-a", 3).send(opc_ui::live::Refused{"The saved secret could not be read: locked"});
    // No profile with the id "gone" is in the list, so its notice has to start with the id, where
    // the other two start with the name "Plant A".
    add("gone", 4).send(opc_ui::live::Refused{"Halvex does not know the security policy x."});
    { auto ended = add("plant-a", 5); }  // the worker ended without answering
    const ConnectFailures failures = take();
    EXPECT_TRUE(sent.commands.empty());
    EXPECT_TRUE(pending.empty());
    ASSERT_EQ(failures.dropped.size(), 3u);
    EXPECT_EQ(failures.dropped[0].value, 3u);
    EXPECT_EQ(failures.dropped[1].value, 4u);
    EXPECT_EQ(failures.dropped[2].value, 5u);
    const std::string x_circle = "\xee\x82\x84";
    // Comparing whole vectors also fixes the order, which follows the queue: 3, 4, 5. A refusal
    // passes its own text on after the name, while the unanswered request gets a fixed sentence.
    EXPECT_EQ(failures.notices,
              (std::vector<FrameNotice>{
                  {"Could not connect", "Plant A: The saved secret could not be read: locked", x_circle},
                  {"Could not connect", "gone: Halvex does not know the security policy x.", x_circle},
                  {"Could not connect", "Plant A: The background work failed", x_circle},
              }));
}

}  // namespace
