// The shared state's change notice and write rule, the wake-up task, the end of a recording and
// the command queue.
#include <mb_engine/queue.hpp>
#include <mb_engine/recorder.hpp>
#include <mb_engine/repaint_loop.hpp>
#include <mb_engine/shared.hpp>

#include <mb_engine/detail/wait.hpp>

#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;
using mb_engine::shared::EngineState;
using mb_engine::shared::Shared;

TEST(ChangeNotice, StoresOnePermit) {
    mb_engine::shared::ChangeNotice notice;
    int woken = 0;
    EXPECT_FALSE(notice.arm([&] { ++woken; }));
    notice.notify();
    notice.notify();  // absorbed
    EXPECT_EQ(woken, 2) << "the installed waker hears every notify";
    notice.disarm();
    EXPECT_TRUE(notice.arm([] {})) << "the stored permit";
    EXPECT_FALSE(notice.arm([] {})) << "consumed by the first wait";
}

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

TEST(RepaintLoop, AtMostOneRepaintPerGapAndNoneLost) {
    asio::io_context context(1);
    auto shared = std::make_shared<Shared>();
    std::vector<std::chrono::steady_clock::time_point> repaints;
    auto repaint = [&] {
        repaints.push_back(std::chrono::steady_clock::now());
        // A change while the task sleeps: folded into the permit, repainted after the gap.
        if (repaints.size() == 1) {
            shared->publish([](EngineState&) {});
            shared->publish([](EngineState&) {});
        }
    };
    mb_engine::detail::Abort abort;
    asio::co_spawn(context, mb_engine::shared::repaint_loop(shared, repaint, 16ms),
                   asio::bind_cancellation_slot(abort.signal.slot(), [](std::exception_ptr) {}));
    shared->publish([](EngineState&) {});
    shared->publish([](EngineState&) {});  // two changes before the task looked: one repaint
    context.run_for(300ms);
    ASSERT_EQ(repaints.size(), 2u);
    EXPECT_GE(repaints[1] - repaints[0], 16ms);

    abort.abort();
    context.restart();
    context.run_for(5s);  // returns as soon as nothing is left to run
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
        EXPECT_EQ(shared.recorder, nullptr);
    }
}

TEST(StopRecording, WithoutARecorderNothingIsPublished) {
    Shared shared;
    shared.stop_recording();
    EXPECT_EQ(shared.snapshot().version, 0u);
}

TEST(CommandQueue, FirstInFirstOutUntilClosed) {
    auto [tx, rx] = mb_engine::detail::make_queue<int>();
    auto other = tx;
    EXPECT_TRUE(tx.send(1));
    EXPECT_TRUE(other.send(2));
    EXPECT_EQ(*rx.try_recv().value, 1);
    EXPECT_EQ(*rx.try_recv().value, 2);
    EXPECT_EQ(rx.try_recv().status, hvx_core::RecvStatus::Empty);
    tx.reset();
    EXPECT_EQ(rx.try_recv().status, hvx_core::RecvStatus::Empty) << "one sender is left";
    other.send(3);
    rx.close();
    EXPECT_FALSE(other.send(4));
    EXPECT_EQ(rx.try_recv().status, hvx_core::RecvStatus::Disconnected) << "closing discarded the queued value";
}

TEST(CommandQueue, WaitEndsWhenTheLastSenderLeaves) {
    asio::io_context context(1);
    auto [tx, rx] = mb_engine::detail::make_queue<int>();
    std::optional<mb_engine::detail::Wake> wake;
    asio::co_spawn(context, [&]() -> asio::awaitable<void> { wake = co_await mb_engine::detail::wait_ready(rx, std::nullopt); },
                   asio::detached);
    context.run_for(5ms);
    EXPECT_FALSE(wake);
    std::thread([&tx] { tx.reset(); }).join();
    context.run_for(5s);  // returns as soon as the wait has ended
    ASSERT_TRUE(wake);
    EXPECT_EQ(*wake, mb_engine::detail::Wake::Ready);
    EXPECT_EQ(rx.try_recv().status, hvx_core::RecvStatus::Disconnected);
}

}  // namespace
