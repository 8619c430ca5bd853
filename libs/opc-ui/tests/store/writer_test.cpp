// The workspace's writer as the frames drive it: writer threads are held until the test runs them,
// so "returns at once", "one write at a time" and "the newest text wins" wait on no clock, and the
// files are real.
#include <opc_ui/store/writer.hpp>

#include <hvx_test/held_threads.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace store = opc_ui::store;
using opc_ui::store::Profile;
using WriterClock = store::Writer::Clock;

// The id doubles as the name, so a search of the written text for a quoted id such as "b" tells
// whether that save went into the file. The name is copied from p.id, because the parameter has
// been moved from by then.
Profile writer_profile(std::string id) {
    Profile p;
    p.id = std::move(id);
    p.name = p.id;
    p.site = "North";
    return p;
}

// Members are built in the order they are declared: the paths need the temporary folder, the
// writer needs the held threads it spawns on, and the store needs the file's path.
struct WriterTest : ::testing::Test {
    hvx_test::TempDir root;
    fs::path file = root / "opcua" / "workspace.json";
    // A folder no one can write into, root included: its name is a regular file.
    fs::path blocked = root / "file-not-folder" / "workspace.json";
    // A body the writer hands over waits in threads.bodies until run_next, so the size of that
    // list tells how many writes have been started and not yet run.
    hvx_test::HeldThreads threads;
    store::Writer writer{threads.spawn()};
    store::Store s = store::open_workspace(file);
    WriterClock::time_point now{};

    // Makes the folder but not the file, so the file's existence later proves that a write took
    // place.
    WriterTest() { fs::create_directories(file.parent_path()); }
    // One frame of the window: time moves only here, 16 ms a call, and the writer learns of new
    // saves and ended writes only through this poll.
    store::Writer::Turn frame() {
        now += 16ms;
        return writer.poll(s, now);
    }
    // An ASSERT in a helper leaves the helper only, so after a failed save the test itself still
    // goes on.
    void save(std::string id) { ASSERT_TRUE(store::upsert_profile(s, writer_profile(std::move(id)))); }
    std::string on_disk() const { return hvx_test::read_text(file); }
    // The write started last runs, and the next frame sees it end.
    store::Writer::Turn written() {
        threads.run_next();
        return frame();
    }
};

TEST_F(WriterTest, ASaveReturnsAtOnceAndTheFileAppearsOnceTheWriterRan) {
    save("a");
    EXPECT_FALSE(fs::exists(file)) << "the save itself writes nothing";
    const store::Writer::Turn started = frame();
    ASSERT_EQ(threads.bodies.size(), 1u) << "the write starts at the next frame, without a settle delay";
    EXPECT_EQ(started.again, WriterClock::duration(20ms)) << "the frame is asked for again while it runs";
    EXPECT_FALSE(fs::exists(file)) << "the window's thread wrote nothing itself";
    EXPECT_FALSE(writer.idle(s));
    const store::Writer::Turn ended = written();
    // The whole file is compared with the store's own text, so a partial or older write would
    // show.
    EXPECT_EQ(on_disk(), store::workspace_text(s.sites, s.profiles));
    EXPECT_FALSE(ended.failure);
    EXPECT_FALSE(ended.again);
    EXPECT_TRUE(writer.idle(s));
    // One more frame with nothing changed: a writer that had not marked the save as stored would
    // start a second write here.
    frame();
    EXPECT_TRUE(threads.bodies.empty()) << "one write for one save";
}

TEST_F(WriterTest, SavesDuringAWriteAreWrittenAfterItWithTheNewestText) {
    save("a");
    frame();
    save("b");
    save("c");
    // The write of "a" is still held, so this frame sees two newer saves and may only ask to be
    // called again.
    EXPECT_EQ(frame().again, WriterClock::duration(20ms));
    ASSERT_EQ(threads.bodies.size(), 1u) << "one writer at a time";
    threads.run_next();
    // The quotes are part of the search, so a letter inside some other word of the file does not
    // count as the profile.
    EXPECT_NE(on_disk().find("\"a\""), std::string::npos);
    EXPECT_EQ(on_disk().find("\"b\""), std::string::npos) << "the first write has the text of its own time";
    // This single frame both sees the first write end and starts the next: run_next took the first
    // body out, and one body is held again afterwards.
    frame();
    ASSERT_EQ(threads.bodies.size(), 1u) << "the second write starts once the first has ended";
    written();
    EXPECT_EQ(on_disk(), store::workspace_text(s.sites, s.profiles)) << "b and c went together";
    EXPECT_TRUE(writer.idle(s));
}

TEST_F(WriterTest, AFailedWriteIsToldOnceKeepsTheFileAndALaterWriteThatCanEndsIt) {
    save("a");
    frame();
    written();
    // The good file with "a" in it, kept for comparison once the store is pointed at a path that
    // cannot be written.
    const std::string before = on_disk();

    // Only the path changes. The writer and the store stay the same, so the failure follows a
    // success on the same writer.
    s.workspace_path = blocked;
    hvx_test::write_text(blocked.parent_path(), "x");
    save("b");
    frame();
    const store::Writer::Turn failed = written();
    ASSERT_TRUE(failed.failure);
    EXPECT_TRUE(failed.failure->starts_with(blocked.string() + ": ")) << *failed.failure;
    // The 2 stands for the ": " after the path, so anything beyond it is the reason.
    EXPECT_GT(failed.failure->size(), blocked.string().size() + 2) << "the reason follows";
    EXPECT_EQ(on_disk(), before) << "the old file stays";
    EXPECT_EQ(s.profiles.size(), 2u) << "the store keeps the change";
    EXPECT_FALSE(frame().failure) << "told once";

    save("c");
    frame();
    EXPECT_FALSE(written().failure) << "nothing more while the writes keep failing";

    // The regular file has to go before a folder of the same name can be made. The write of "d"
    // then carries "b" and "c" too, as the text is that of the whole store.
    fs::remove(blocked.parent_path());
    fs::create_directories(blocked.parent_path());
    save("d");
    frame();
    EXPECT_FALSE(written().failure);
    EXPECT_EQ(hvx_test::read_text(blocked), store::workspace_text(s.sites, s.profiles));

    // By now the folder holds a workspace file, so it is removed with its content before the name
    // is blocked again.
    fs::remove_all(blocked.parent_path());
    hvx_test::write_text(blocked.parent_path(), "x");
    save("e");
    frame();
    EXPECT_TRUE(written().failure) << "a success ended the run of failures: a new failure is told again";
}

// Both ways of losing a write have to end alike: the change stays unsaved, and finish stores it
// once the folder can be written.
TEST_F(WriterTest, AChangeAWriteDidNotStoreIsWrittenAtTheExit) {
    struct Case {
        const char* name;
        bool no_thread;  // else the write fails
    };
    for (const Case c : {Case{"no thread could be started", true}, Case{"the write failed", false}}) {
        SCOPED_TRACE(c.name);
        hvx_test::TempDir dir;
        const fs::path folder = dir / "opcua";
        hvx_test::HeldThreads held;
        // Set before the first poll, so the writer's only attempt to start a thread is refused and
        // no body is ever held.
        held.refuse = c.no_thread;
        store::Writer w(held.spawn());
        store::Store st = store::open_workspace(folder / "workspace.json");
        // The folder has not been made yet, so its name can be taken by a regular file, which
        // makes the write fail.
        if (!c.no_thread) hvx_test::write_text(folder, "x");
        ASSERT_TRUE(store::upsert_profile(st, writer_profile("a")));
        (void)w.poll(st, WriterClock::time_point(1s));
        if (!c.no_thread) {
            ASSERT_EQ(held.bodies.size(), 1u);
            held.run_next();
            ASSERT_TRUE(w.poll(st, WriterClock::time_point(2s)).failure);
            // Clears the name for create_directories below, which cannot make a folder where a
            // regular file stands.
            fs::remove(folder);
        }
        EXPECT_TRUE(held.bodies.empty());
        EXPECT_TRUE(w.writer().unsaved()) << "the change is kept for the next write";
        fs::create_directories(folder);
        // No held body is run after this call, yet the file is complete right away: finish writes
        // on the calling thread.
        w.finish(st);
        EXPECT_EQ(hvx_test::read_text(folder / "workspace.json"), store::workspace_text(st.sites, st.profiles));
    }
}

TEST_F(WriterTest, TheExitWritesASaveNoFrameTookOnTheCallingThreadOnce) {
    save("a");
    writer.finish(s);
    EXPECT_TRUE(threads.bodies.empty());
    EXPECT_EQ(on_disk(), store::workspace_text(s.sites, s.profiles));
    // With the file gone, a second write by finish would bring it back and be seen.
    fs::remove(file);
    writer.finish(s);
    EXPECT_FALSE(fs::exists(file)) << "nothing pending any more";
}

// The change is still accepted by a store without a path, but it is not marked as unwritten, so
// neither poll nor finish has anything to do.
TEST_F(WriterTest, WithoutAConfigurationFolderNothingIsEverWritten) {
    store::Store none = store::open_workspace(std::nullopt);
    ASSERT_TRUE(store::upsert_profile(none, writer_profile("a")));
    EXPECT_FALSE(none.unwritten);
    const store::Writer::Turn turn = writer.poll(none, now);
    EXPECT_FALSE(turn.again);
    EXPECT_TRUE(threads.bodies.empty());
    writer.finish(none);
    EXPECT_TRUE(writer.idle(none));
}

}  // namespace
