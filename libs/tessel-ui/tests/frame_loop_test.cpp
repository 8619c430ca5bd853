// The event-driven frame loop against a scripted window system with its own clock.
#include <tessel_ui/frame_loop.hpp>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = tessel_ui::RepaintScheduler::Clock;

// Events arrive at scripted times; waiting moves the clock to the next event or the time limit.
// With nothing left to wait for, the window closes (the test is over).
class ScriptedWindow final : public tessel_ui::EventSource {
public:
    struct Event {
        Clock::duration at;
        bool input;                       // else a wake-up from another thread
        std::function<void()> action;     // runs when the event is delivered
    };

    Clock::time_point now{Clock::time_point{} + 1h};
    Clock::time_point start = now;
    std::deque<Event> events;
    bool closed = false;
    int waits = 0;

    bool closing() override { return closed; }
    void poll() override { deliver_due(); }
    void wait() override {
        ++waits;
        if (events.empty()) {
            closed = true;
            return;
        }
        now = std::max(now, start + events.front().at);
        deliver_due();
    }
    void wait_for(std::chrono::nanoseconds limit) override {
        ++waits;
        const auto until = now + limit;
        if (!events.empty() && start + events.front().at <= until) now = std::max(now, start + events.front().at);
        else now = until;
        deliver_due();
    }
    bool take_input() override {
        const bool was = input_;
        input_ = false;
        return was;
    }

private:
    void deliver_due() {
        while (!events.empty() && start + events.front().at <= now) {
            input_ = input_ || events.front().input;
            if (events.front().action) events.front().action();
            events.pop_front();
        }
    }
    bool input_ = false;
};

struct Loop {
    ScriptedWindow window;
    tessel_ui::RepaintScheduler scheduler{nullptr, [this] { return window.now; }};
    std::vector<Clock::duration> frames;  // when each frame was drawn, from the start
    std::function<void(int)> on_frame;

    void run() {
        tessel_ui::run_frame_loop(window, scheduler, [&] {
            frames.push_back(window.now - window.start);
            if (on_frame) on_frame(int(frames.size()));
        });
    }
};

TEST(FrameLoop, AQuietWindowDrawsOnlyItsFirstFrames) {
    Loop loop;
    loop.run();
    EXPECT_EQ(loop.frames.size(), std::size_t(tessel_ui::frames_after_input));
    EXPECT_EQ(loop.window.waits, 1) << "after settling it sleeps until input";
}

TEST(FrameLoop, ARepaintAfterADelayWakesOnceNotContinuously) {
    Loop loop;
    loop.on_frame = [&](int n) {
        if (n == 1) loop.scheduler.request_after(500ms);
    };
    loop.run();
    ASSERT_EQ(loop.frames.size(), std::size_t(tessel_ui::frames_after_input) + 1);
    EXPECT_EQ(loop.frames.back(), 500ms);
    EXPECT_EQ(loop.window.waits, 2);  // one timed sleep to the deadline, then sleep until input
}

TEST(FrameLoop, InputDrawsTheSettlingFrames) {
    Loop loop;
    loop.window.events.push_back({2s, true, {}});
    loop.run();
    ASSERT_EQ(loop.frames.size(), 2u * tessel_ui::frames_after_input);
    for (int i = tessel_ui::frames_after_input; i < int(loop.frames.size()); ++i) EXPECT_EQ(loop.frames[std::size_t(i)], 2s);
}

TEST(FrameLoop, AWakeUpFromAnotherThreadDrawsOneFrame) {
    Loop loop;
    loop.window.events.push_back({1s, false, [&] { loop.scheduler.handle().request(); }});
    loop.run();
    ASSERT_EQ(loop.frames.size(), std::size_t(tessel_ui::frames_after_input) + 1);
    EXPECT_EQ(loop.frames.back(), 1s);
}

TEST(FrameLoop, AnEarlyWakeUpDoesNotDrawBeforeTheDeadline) {
    Loop loop;
    loop.on_frame = [&](int n) {
        if (n == 1) loop.scheduler.request_after(800ms);
    };
    // An empty event with no request behind it (a disabled handle, a spurious wake).
    loop.window.events.push_back({300ms, false, {}});
    loop.run();
    ASSERT_EQ(loop.frames.size(), std::size_t(tessel_ui::frames_after_input) + 1);
    EXPECT_EQ(loop.frames.back(), 800ms);
}

TEST(FrameLoop, AnAnimationDrawsEveryTurnUntilItStops) {
    Loop loop;
    loop.on_frame = [&](int n) {
        if (n < 10) loop.scheduler.request();
    };
    loop.run();
    EXPECT_EQ(loop.frames.size(), 10u);
}

}  // namespace
