// The shared state's write rule, the wake-up task and the end of a recording.
#include <mb_engine/recorder.hpp>
#include <mb_engine/shared.hpp>

#include <hvx_core/async_wait.hpp>

#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace {

using namespace std::chrono_literals;
using mb_engine::shared::EngineState;
using mb_engine::shared::Shared;

TEST(Shared, EveryWriteCountsAndStamps) {
    Shared shared;
    shared.publish([](EngineState&) {});  // nothing to change still counts
    shared.publish([](EngineState& s) { s.notices.push_back({"a", "x"}); });
    const auto s = shared.snapshot();
    EXPECT_EQ(s.version, 2u);
    EXPECT_LE(s.changed_at_us, mb_engine::shared::engine_now_us());
    EXPECT_EQ(s.notices.size(), 1u);
    EXPECT_EQ(mb_engine::shared::engine_time_us(shared.epoch - 1s), 0u) << "before the epoch";
}

TEST(Shared, ConnectionLookUpFollowsTheListAsItChanges) {
    // The writer's index of positions must never hand out a stale entry: after an erase, an
    // insert in front and a replacement, every id finds its own connection and a gone one none.
    EngineState s;
    auto add = [&](std::string id, auto at) {
        mb_engine::model::ConnectionModel m;
        m.profile.id = std::move(id);
        s.connections.insert(at, std::move(m));
    };
    for (const char* id : {"a", "b", "c"}) add(id, s.connections.end());
    for (const char* id : {"a", "b", "c"}) ASSERT_EQ(s.connection(id)->profile.id, id);
    s.connections.erase(s.connections.begin());
    add("z", s.connections.begin());
    s.connections[1].profile.id = "y";  // was "b"
    EXPECT_EQ(s.connection("a"), nullptr);
    EXPECT_EQ(s.connection("b"), nullptr);
    for (const char* id : {"z", "y", "c"}) ASSERT_EQ(s.connection(id)->profile.id, id);
    EXPECT_EQ(std::as_const(s).connection("c"), &s.connections[2]);
}

TEST(RepaintLoop, AtMostOneRepaintPerGapAndNoneLost) {
    asio::io_context context(1);
    auto shared = std::make_shared<Shared>();
    std::vector<std::chrono::steady_clock::time_point> repaints;
    std::vector<bool> permit_left;  // at each repaint: was a further change still stored?
    auto repaint = [&] {
        repaints.push_back(std::chrono::steady_clock::now());
        permit_left.push_back(shared->changed.wait_for(0ms));
        // A change while the task sleeps: folded into the permit, repainted after the gap.
        if (repaints.size() == 1) {
            shared->publish([](EngineState&) {});
            shared->publish([](EngineState&) {});
        }
    };
    hvx_core::async::Abort abort;
    asio::co_spawn(context, hvx_core::async::repaint_loop(shared, shared->changed, repaint, 16ms),
                   asio::bind_cancellation_slot(abort.signal.slot(), [](std::exception_ptr) {}));
    shared->publish([](EngineState&) {});
    shared->publish([](EngineState&) {});  // two changes before the task looked: one repaint
    // Runs until the second repaint, however long the machine takes; a lost change never gets there.
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    while (repaints.size() < 2 && context.run_one_until(give_up) > 0) {
    }
    ASSERT_EQ(repaints.size(), 2u) << "the change during the first repaint was lost";
    EXPECT_GE(repaints[1] - repaints[0], 16ms);
    EXPECT_EQ(permit_left, (std::vector<bool>{false, false})) << "each pair of changes made one permit";
    context.run_for(3 * 16ms);
    EXPECT_EQ(repaints.size(), 2u) << "no repaint without a change";

    abort.abort();
    context.restart();
    context.run();  // returns once the task has ended
    EXPECT_TRUE(context.stopped()) << "the aborted task ended";
}

class FakeRecorder final : public mb_engine::recorder::Recorder {
public:
    FakeRecorder(std::optional<std::string> write_error, hvx_core::Status flush)
        : write_error_(std::move(write_error)), flush_(std::move(flush)) {}
    const std::string& connection_id() const override { return id_; }
    mb_engine::model::RecordingStatus status() const override { return {id_, "/tmp", 0, 0, 0}; }
    std::optional<std::string> write_error() const override { return write_error_; }
    hvx_core::Status finish() override { return flush_; }

private:
    std::string id_ = "a";
    std::optional<std::string> write_error_;
    hvx_core::Status flush_;
};

TEST(StopRecording, NotesTheWriteErrorBeforeTheFlushError) {
    const struct {
        std::optional<std::string> write_error;
        hvx_core::Status flush;
        std::optional<std::string> note;
    } cases[] = {
        {"disk full", hvx_core::ok(), "recording: disk full"},
        {"disk full", hvx_core::fail("flush failed"), "recording: disk full"},
        {std::nullopt, hvx_core::fail("flush failed"), "recording: flush failed"},
        {std::nullopt, hvx_core::ok(), std::nullopt},
    };
    for (const auto& c : cases) {
        Shared shared;
        shared.publish([](EngineState& s) { s.recording = mb_engine::model::RecordingStatus{"a", "/tmp", 0, 0, 0}; });
        shared.recorder = std::make_unique<FakeRecorder>(c.write_error, c.flush);
        shared.stop_recording();
        const auto s = shared.snapshot();
        EXPECT_FALSE(s.recording);
        EXPECT_EQ(s.recording_note, c.note);
        EXPECT_EQ(s.recording_notes, c.note ? 1u : 0u) << "a failure is counted, a clean end is none";
        if (c.note) {
            EXPECT_EQ(s.recording_note_connection, "a") << "the note names the recorded connection";
        }
        EXPECT_EQ(shared.recorder, nullptr);
    }
}

TEST(StopRecording, WithoutARecorderNothingIsPublished) {
    Shared shared;
    shared.stop_recording();
    EXPECT_EQ(shared.snapshot().version, 0u);
}

}  // namespace
