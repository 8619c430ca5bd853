// The exit's wait for the recordings: nothing to wait for, recorders that finish in time, and a
// recorder stuck on a disk that does not take its bytes (a FIFO nobody reads), which the exit
// leaves after 500 ms on its clock and which says nothing more once it is left.
#include <opc_engine_testing/recorder_fixture.hpp>

#include <opc_engine/recording/sink.hpp>

#include <hvx_core/append_file.hpp>

#include <hvx_test/log_capture.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace recorder_fixture;
using opc_engine::ConnId;
using Clock = std::chrono::steady_clock;

constexpr const char* left_alone = "a recording did not finish saving in time; leaving it to finish alone";

// A clock that moves only when the wait sleeps: the wait's bound is counted, not timed.
struct MovedClock {
    Clock::time_point now_at = Clock::time_point{} + std::chrono::hours(1);
    std::chrono::milliseconds slept{0};
    WaitClock clock() {
        return {[this] { return now_at; },
                [this](std::chrono::milliseconds d) {
                    now_at += d;
                    slept += d;
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                }};
    }
};

RecordingEntry entry_of(RecorderJob j) {
    RecordingEntry e{j.queue, j.status, {}};
    e.thread = hvx_core::WorkerThread("opc-recorder", [j = std::move(j)]() mutable { run_recorder(std::move(j)); });
    return e;
}

// A clock at which no time passes: the wait goes on until every recorder has ended.
WaitClock stopped_clock() {
    const auto at = Clock::now();
    return {[at] { return at; }, [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }};
}

bool wait_until(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

TEST(RecorderExit, NoRecordingReturnsAtOnce) {
    Registry registry;
    MovedClock clock;
    EXPECT_EQ(wait_for_recordings(registry, clock.clock()), 0u);
    EXPECT_EQ(clock.slept.count(), 0);
}

TEST(RecorderExit, RecordersThatFinishAreJoinedAndSaved) {
    hvx_test::TempDir dir;
    hvx_test::LogCapture logs("warn");
    Registry registry;
    std::vector<std::shared_ptr<RecordingStatus>> statuses;
    for (std::uint32_t n = 1; n <= 2; ++n) {
        auto j = job(dir.path(), "exit");
        statuses.push_back(j.status);
        (void)j.queue->offer(msg::Chunk{chunk(chunk_samples::hel(), 0, 1'700'000'000)});
        ASSERT_TRUE(registry.add(ConnId{n}, entry_of(std::move(j))));
    }
    EXPECT_EQ(wait_for_recordings(registry, stopped_clock()), 0u);
    for (const auto& status : statuses) EXPECT_EQ(status->phase, RecordingPhase::Saved);
    EXPECT_TRUE(logs.matching(left_alone).empty());
    EXPECT_FALSE(registry.feed(ConnId{1}));
}

TEST(RecorderExit, AStuckDiskIsLeftAfterTheBudgetAndSaysNothingMore) {
    hvx_test::TempDir dir;
    const fs::path fifo = dir / "disk";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto j = job(dir / "recordings", "stuck");
    // trace.pcapng is the FIFO: once its pipe is full, every write waits for a reader.
    j.create_file = [fifo](const fs::path& path) -> hvx_core::Result<int> {
        if (path.filename() != "trace.pcapng") return hvx_core::create_new_private_file(path);
        const int fd = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return hvx_core::fail("fifo");
        return fd;
    };
    const auto status = j.status;
    const auto folder = dir / "recordings" / "stuck";
    for (int i = 0; i < 400; ++i) (void)j.queue->offer(msg::Chunk{chunk(chunk_samples::opn(), 0, 1'700'000'000)});
    Registry registry;
    ASSERT_TRUE(registry.add(ConnId{1}, entry_of(std::move(j))));
    ASSERT_TRUE(wait_until([&] { return status->chunks > 0; }));

    hvx_test::LogCapture logs("warn");
    MovedClock clock;
    EXPECT_EQ(wait_for_recordings(registry, clock.clock()), 1u);
    EXPECT_EQ(clock.slept, exit_budget) << "the wait ends at the budget";
    EXPECT_EQ(logs.matching(left_alone).size(), 1u);
    EXPECT_TRUE(status->abandoned());

    // The disk gives way, and the recorder ends on its own: its folder is gone, so its last save
    // fails, which it would log; once left, it logs nothing.
    fs::remove_all(folder);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    char sink[65536];
    ASSERT_TRUE(wait_until([&] {
        while (::read(reader, sink, sizeof sink) > 0) {
        }
        return status->finished.load();
    }));
    ::close(reader);
    EXPECT_EQ(status->phase, RecordingPhase::Failed);
    EXPECT_TRUE(status->error());
    EXPECT_TRUE(logs.matching("a recording write failed").empty()) << logs.all();
    EXPECT_EQ(logs.lines().size(), 1u) << logs.all();
}

}  // namespace
