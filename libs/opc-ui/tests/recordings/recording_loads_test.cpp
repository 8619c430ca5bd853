// The recordings that views asked for: one read per recording on its own thread, its answer moved
// into place by the frame, failures and readers that stop without an answer, and letting go of
// recordings no view shows.
#include <opc_ui/recordings/recording_view.hpp>

#include <opc_engine/recording/manifest.hpp>
#include <opc_engine/recording/values_file.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using opc_ui::recordings::collect;
using opc_ui::recordings::load;
using opc_ui::recordings::Loaded;
using opc_ui::recordings::Loading;
using opc_ui::recordings::LoadResult;
using opc_ui::recordings::RecordingLoads;
using opc_ui::recordings::release;
namespace fs = std::filesystem;

// Counts the readers' wake-ups and lets the test wait for the next one (a read's end).
class Wakes {
public:
    // The callback keeps a pointer to this object and runs on a reader's thread, so a Wakes has to
    // outlive the readers it was handed to. The tests wait for a started reader's wake-up before
    // they return.
    hvx_core::RepaintHandle handle() {
        return hvx_core::RepaintHandle([this] {
            std::lock_guard lock(mutex_);
            ++count_;
            // Notified while the lock is held: the waiting test cannot leave reach(), and so
            // cannot destroy the condition variable, before the callback is done with it.
            changed_.notify_all();
        });
    }
    // Counts from the object's creation, not from this call, so a wake-up that came earlier is not
    // missed. After 30 seconds it gives up and returns false, which fails the test instead of
    // hanging it.
    bool reach(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return count_ >= count; });
    }

private:
    // Guards count_, which reader threads raise and the test's thread reads.
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

// The least a recording needs to open with one row: a manifest with one item, and a values file
// whose single line names that item by the same node text.
void write_recording(const fs::path& folder) {
    fs::create_directories(folder);
    opc_engine::Manifest m;
    m.version = opc_engine::recording::manifest_version;
    m.items = {{"ns=1;s=Tank", "Tank", "Double", std::nullopt, "m"}};
    ASSERT_TRUE(opc_engine::recording::write_manifest(folder, m));
    hvx_test::write_text(folder / "values.csv", opc_engine::recording::values_file_start() +
                                                    "2023-11-14T22:13:20.000Z,ns=1;s=Tank,4.25,Good,,\n");
}

TEST(RecordingLoads, OneReadPerRecordingUntilItsViewsClose) {
    hvx_test::TempDir dir;
    write_recording(dir / "run");
    Wakes wakes;
    RecordingLoads recordings{dir.path(), {}, wakes.handle()};
    load(recordings, "run");
    // Asked for again while the first read may still be under way. The entry under that name is
    // kept as it is.
    load(recordings, "run");
    ASSERT_EQ(recordings.loads.size(), 1u);
    // collect() does not wait for a reader, so without this the entry could still be Loading. It
    // relies on the reader sending its answer before it asks for a frame.
    ASSERT_TRUE(wakes.reach(1));
    collect(recordings);
    const auto* loaded = std::get_if<Loaded>(&recordings.loads.at("run"));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->view->rows.size(), 1u);
    EXPECT_EQ(loaded->view->rows[0].display.text, "4.25");

    // This copy of the pointer keeps the first view alive after its release. Otherwise the second
    // view could land at the same address, and the last comparison would fail by chance.
    const auto first = loaded->view;
    load(recordings, "run");
    collect(recordings);
    EXPECT_EQ(std::get<Loaded>(recordings.loads.at("run")).view, first) << "an open recording is not read again";

    // The callback says which names a view still shows. Entries it answers false for are erased,
    // which also ends the use of `loaded`, as it points into the map.
    release(recordings, [](std::string_view name) { return name == "run"; });
    EXPECT_EQ(recordings.loads.size(), 1u) << "still shown";
    release(recordings, [](std::string_view) { return false; });
    EXPECT_TRUE(recordings.loads.empty());
    load(recordings, "run");
    // Holds even if the new reader has already finished, because only collect() turns Loading into
    // an answer.
    EXPECT_TRUE(std::holds_alternative<Loading>(recordings.loads.at("run"))) << "opened again, read again";
    ASSERT_TRUE(wakes.reach(2));
    collect(recordings);
    ASSERT_TRUE(std::holds_alternative<Loaded>(recordings.loads.at("run")));
    EXPECT_NE(std::get<Loaded>(recordings.loads.at("run")).view, first);
}

TEST(RecordingLoads, FailuresAndReadersThatStopWithoutAnAnswer) {
    hvx_test::TempDir dir;
    Wakes wakes;
    RecordingLoads recordings{dir.path(), {}, wakes.handle()};
    load(recordings, "gone");
    ASSERT_TRUE(wakes.reach(1));

    auto [stopped_send, stopped] = hvx_core::channel<LoadResult>();
    // Dropping the only sender closes the channel with nothing in it, which is what a reader that
    // died leaves behind. The "busy" sender lives on to the end of the test, so its channel is
    // empty but open, and collect() has to tell the two apart.
    stopped_send.reset();
    recordings.loads.emplace("stopped", Loading{std::move(stopped)});
    auto [busy_send, busy] = hvx_core::channel<LoadResult>();
    recordings.loads.emplace("busy", Loading{std::move(busy)});

    collect(recordings);
    const auto* gone = std::get_if<opc_ui::recordings::Failed>(&recordings.loads.at("gone"));
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->text, (dir / "gone" / "recording.json").string() + ": No such file or directory");
    const auto* ended = std::get_if<opc_ui::recordings::Failed>(&recordings.loads.at("stopped"));
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->text, "the reader stopped before it finished");
    EXPECT_TRUE(std::holds_alternative<Loading>(recordings.loads.at("busy"))) << "a read under way is not waited for";

    // A failure stays in the map like an opened recording does, so views asking again in every
    // frame do not start a read every time. release() has to erase it first.
    load(recordings, "gone");
    EXPECT_TRUE(std::holds_alternative<opc_ui::recordings::Failed>(recordings.loads.at("gone"))) << "tried again only after its view closed";
}

// The plug-in's exit with a read under way: the reader goes on with what it owns after the loads
// it answers are gone, and ends on its own, asking the window for a frame.
TEST(RecordingLoads, AReadUnderWayWhenItsLoadsAreGoneEndsOnItsOwn) {
    // The folder and the wake counter are declared outside the inner block because the reader
    // still uses both after the loads are gone.
    hvx_test::TempDir dir;
    write_recording(dir / "run");
    Wakes wakes;
    {
        // Destroyed at the end of this block together with the receiving end of the channel,
        // without waiting for the reader, whose answer then has nobody to take it.
        RecordingLoads recordings{dir.path(), {}, wakes.handle()};
        load(recordings, "run");
        ASSERT_TRUE(std::holds_alternative<Loading>(recordings.loads.at("run")));
    }
    EXPECT_TRUE(wakes.reach(1)) << "the reader ended";
}

}  // namespace
