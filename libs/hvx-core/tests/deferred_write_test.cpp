// The deferred write: one write 500 ms after the last of a burst of changes, one writer at a time,
// each write carrying everything changed before it started, and no change lost. The writer threads
// here are held (hvx_test::HeldThreads), so no test waits on a clock.
#include <hvx_core/deferred_write.hpp>

#include <hvx_core/thread.hpp>

#include <hvx_test/held_threads.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using hvx_core::DeferredWrite;
using hvx_test::HeldThreads;

// The value being saved, and what each write stored.
struct Disk {
    int value = 0;
    std::vector<int> written;
    bool fail = false;

    std::function<DeferredWrite::Write()> snapshot() {
        return [this] {
            return [this, copy = value]() -> hvx_core::Status {
                written.push_back(copy);
                return fail ? hvx_core::fail("disk full") : hvx_core::ok();
            };
        };
    }
};

const DeferredWrite::Clock::time_point t0{10s};

TEST(DeferredWrite, ABurstOfChangesIsWrittenOnce500msAfterTheLast) {
    HeldThreads threads;
    Disk disk;
    DeferredWrite w(threads.spawn());
    EXPECT_EQ(w.poll(t0, disk.snapshot()), std::nullopt) << "nothing changed";
    for (auto at : {0ms, 200ms, 400ms}) {
        disk.value = static_cast<int>(at.count());
        w.changed(t0 + at);
    }
    EXPECT_EQ(w.poll(t0 + 500ms, disk.snapshot()), DeferredWrite::Clock::duration(400ms)) << "the rest of the delay";
    EXPECT_TRUE(threads.bodies.empty());
    EXPECT_EQ(w.poll(t0 + 900ms, disk.snapshot()), std::nullopt);
    ASSERT_EQ(threads.bodies.size(), 1u);
    EXPECT_FALSE(w.dirty_since()) << "the pending mark is cleared when the writer starts";
    EXPECT_TRUE(w.running());
    threads.run_next();
    EXPECT_EQ(w.poll(t0 + 950ms, disk.snapshot()), std::nullopt);
    EXPECT_FALSE(w.running());
    EXPECT_EQ(disk.written, std::vector<int>{400});
    w.finish(disk.snapshot()());
    EXPECT_EQ(disk.written.size(), 1u) << "nothing pending at exit";
}

TEST(DeferredWrite, AChangeDuringAWriteIsWrittenByASecondWriterAfterTheFirstEnds) {
    HeldThreads threads;
    Disk disk;
    DeferredWrite w(threads.spawn());
    disk.value = 1;
    w.changed(t0);
    w.poll(t0 + 500ms, disk.snapshot());
    disk.value = 2;
    w.changed(t0 + 600ms);
    EXPECT_EQ(w.poll(t0 + 1100ms, disk.snapshot()), DeferredWrite::Clock::duration(20ms)) << "waits for the first";
    EXPECT_EQ(w.poll(t0 + 1120ms, disk.snapshot()), DeferredWrite::Clock::duration(20ms));
    EXPECT_EQ(threads.bodies.size(), 1u) << "never two writers at once";
    threads.run_next();
    EXPECT_EQ(w.poll(t0 + 1140ms, disk.snapshot()), std::nullopt);
    threads.run_next();
    EXPECT_EQ(disk.written, (std::vector<int>{1, 2}));
}

TEST(DeferredWrite, AWriterThatCannotStartKeepsTheChangeForTheWriteAtExit) {
    HeldThreads threads;
    threads.refuse = true;
    Disk disk;
    DeferredWrite w(threads.spawn());
    disk.value = 7;
    w.changed(t0);
    EXPECT_EQ(w.poll(t0 + 600ms, disk.snapshot()), std::nullopt);
    EXPECT_TRUE(w.start_failed());
    EXPECT_TRUE(w.unsaved());
    EXPECT_EQ(w.poll(t0 + 700ms, disk.snapshot()), std::nullopt) << "no retry before the next change";
    EXPECT_FALSE(w.start_failed());
    w.finish(disk.snapshot()());
    EXPECT_EQ(disk.written, std::vector<int>{7});
    EXPECT_FALSE(w.unsaved());
}

TEST(DeferredWrite, AFailedWriteIsTriedAgainAtExit) {
    HeldThreads threads;
    Disk disk;
    disk.fail = true;
    DeferredWrite w(threads.spawn());
    w.changed(t0);
    w.poll(t0 + 500ms, disk.snapshot());
    threads.run_next();
    w.poll(t0 + 520ms, disk.snapshot());
    EXPECT_TRUE(w.unsaved());
    disk.fail = false;
    w.finish(disk.snapshot()());
    EXPECT_EQ(disk.written.size(), 2u);
    EXPECT_FALSE(w.unsaved());
}

TEST(DeferredWrite, AtExitAPendingChangeIsWrittenOnTheCallingThreadOrForgottenWithoutAWrite) {
    for (bool with_write : {true, false}) {
        HeldThreads threads;
        Disk disk;
        DeferredWrite w(threads.spawn());
        w.changed(t0);
        w.poll(t0 + 100ms, disk.snapshot());  // quit 100 ms after the change
        w.finish(with_write ? disk.snapshot()() : DeferredWrite::Write());
        EXPECT_TRUE(threads.bodies.empty()) << with_write;
        EXPECT_EQ(disk.written.size(), with_write ? 1u : 0u) << with_write;
        EXPECT_FALSE(w.dirty_since()) << with_write;
    }
}

TEST(DeferredWrite, TheNamedSpawnerNamesItsThreadAndTheExitWaitsForIt) {
    std::string name;
    bool wrote = false;
    DeferredWrite w(hvx_core::named_spawner("hvx-test-save"));
    w.changed(t0);
    w.poll(t0 + 500ms, [&] {
        return [&]() -> hvx_core::Status {
            name = hvx_core::current_thread_name();
            wrote = true;
            return hvx_core::ok();
        };
    });
    w.finish(nullptr);  // joins the writer
    EXPECT_TRUE(wrote);
    EXPECT_EQ(name, "hvx-test-save");
}

}  // namespace
