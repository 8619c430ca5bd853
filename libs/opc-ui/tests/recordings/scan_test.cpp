// The recordings scan: a real recordings folder listed by the worker's body, and scans started on
// workers the test runs by hand, refuses, or that are real.
#include <opc_ui/recordings/listing.hpp>

#include <opc_engine/recording/manifest.hpp>

#include <hvx_test/held_threads.hpp>
#include <hvx_test/log_capture.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace fs = std::filesystem;
using opc_ui::recordings::make_recordings;
using opc_ui::recordings::RecordingList;
using opc_ui::recordings::scan_thread;
using opc_ui::recordings::scan_thread_name;
using opc_ui::recordings::ScanJob;
using opc_ui::recordings::start_scan;
using opc_ui::recordings::take_scan;

// A folder with nothing but a manifest is enough to be listed. The start time is what the list is
// sorted by, and the manifest's name is the folder's own.
void recording(const fs::path& folder, std::int64_t started_ms) {
    fs::create_directories(folder);
    opc_engine::Manifest m;
    m.version = opc_engine::recording::manifest_version;
    m.name = folder.filename().string();
    m.started_ms = started_ms;
    ASSERT_TRUE(opc_engine::recording::write_manifest(folder, m));
}

// Reduces a list to the last part of its folder paths, in list order, so that the tests can
// compare order and content in one step.
std::vector<std::string> recording_names(const RecordingList& list) {
    std::vector<std::string> out;
    for (const auto& r : list) out.push_back(r.folder.filename().string());
    return out;
}

using Repaints = hvx_test::RepaintCount;
using Workers = hvx_test::HeldWorkers;

// Runs the worker's body at once on the calling thread and hands back what it sent.
RecordingList scanned(const fs::path& folder, Repaints& repaints) {
    auto [tx, rx] = hvx_core::channel<RecordingList>();
    // The sender moves into the job and is gone once the worker's body returns. That is why the
    // second try_recv finds the channel closed and not merely empty.
    scan_thread(ScanJob{std::move(tx), folder, repaints.handle()});
    auto got = rx.try_recv();
    EXPECT_EQ(got.status, hvx_core::RecvStatus::Value);
    EXPECT_EQ(rx.try_recv().status, hvx_core::RecvStatus::Disconnected) << "one message, then the channel closes";
    // Falls back to an empty list if nothing was sent, so a failed expectation above does not lead
    // to reading a missing value.
    return got ? *got.value : RecordingList{};
}

TEST(RecordingsScan, NewestFirstAndTheSameMillisecondByFolderPath) {
    hvx_test::TempDir dir;
    // Created in an order that matches neither the times nor the names, so the expected list
    // cannot come from creation order. The two recordings of 2000 differ only in their path, which
    // puts a-same first.
    recording(dir / "b-same", 2000);
    recording(dir / "old", 1000);
    recording(dir / "a-same", 2000);
    recording(dir / "new", 3000);
    Repaints repaints;
    EXPECT_EQ(recording_names(scanned(dir.path(), repaints)), (std::vector<std::string>{"new", "a-same", "b-same", "old"}));
    EXPECT_EQ(repaints.requests(), 1);
}

TEST(RecordingsScan, WhatIsNotARecordingIsLeftOutAndAMissingFolderListsNothingSilently) {
    hvx_test::TempDir dir;
    // Three kinds of entry to leave out: a folder without a manifest, a plain file, and a folder
    // whose manifest is cut-off JSON.
    fs::create_directories(dir / "empty");
    hvx_test::write_text(dir / "stray.txt", "x");
    fs::create_directories(dir / "broken");
    hvx_test::write_text(dir / "broken" / "recording.json", "{");
    Repaints repaints;
    EXPECT_TRUE(scanned(dir.path(), repaints).empty());
    // Started only now, so the silence checked below is that of the missing folder alone and says
    // nothing about the broken manifest before it.
    hvx_test::LogCapture log;
    EXPECT_TRUE(scanned(dir / "missing", repaints).empty());
    EXPECT_EQ(log.all(), "");
    // A scan that finds nothing still asks for a frame, once per scan.
    EXPECT_EQ(repaints.requests(), 2);
}

TEST(RecordingsScan, OnlyTheNewestScansListIsShown) {
    hvx_test::TempDir dir;
    recording(dir / "first", 1000);
    Workers workers;
    auto state = make_recordings(dir.path(), {});
    // The held workers only store the body of the thread, so no scan runs until the test calls it.
    // That lets the test choose the order in which the two end.
    start_scan(state, workers.spawn());
    recording(dir / "second", 2000);
    // Starting again replaces the receiver in the state, so whatever the first scan sends later
    // has nowhere to go.
    start_scan(state, workers.spawn());
    ASSERT_EQ(workers.bodies.size(), 2u);
    EXPECT_EQ(workers.names, std::vector<std::string>(2, std::string(scan_thread_name)));
    workers.bodies[1]();
    workers.bodies[0]();  // the older scan ends last, into a closed channel
    // take_scan does not wait. It returns true when it has put a new list in place, and it then
    // drops the receiver, so the second call below returns false.
    EXPECT_TRUE(take_scan(state));
    EXPECT_EQ(recording_names(state.list), (std::vector<std::string>{"second", "first"}));
    EXPECT_FALSE(state.scan) << "the receiver goes with its list";
    EXPECT_FALSE(take_scan(state));
}

TEST(RecordingsScan, AScanThatCannotStartIsLoggedAndKeepsTheListAndTheRunningScan) {
    hvx_test::TempDir dir;
    recording(dir / "kept", 1000);
    Workers workers;
    auto state = make_recordings(dir.path(), {});
    start_scan(state, workers.spawn());
    hvx_test::LogCapture log("warn");
    // From here on starting a thread fails, and the error's text has to end up in the log beside
    // the message that the list could not be made.
    workers.refuse = true;
    start_scan(state, workers.spawn());
    EXPECT_EQ(log.matching("the recordings could not be listed").size(), 1u);
    EXPECT_EQ(log.matching("Resource temporarily unavailable").size(), 1u);
    // The refused start must not have replaced the first scan's receiver, or the list sent by the
    // body below could not be taken.
    EXPECT_FALSE(take_scan(state)) << "still running";
    workers.bodies[0]();
    EXPECT_TRUE(take_scan(state));
    EXPECT_EQ(recording_names(state.list), std::vector<std::string>{"kept"});
}

TEST(RecordingsScan, AScanEndingWithoutAListLeavesTheListAsItWas) {
    auto state = make_recordings(fs::path("/nowhere"), {});
    // One entry to begin with, so that overwriting the list with an empty one would be noticed.
    state.list.resize(1);
    auto [tx, rx] = hvx_core::channel<RecordingList>();
    state.scan = std::move(rx);
    // Closes the channel without a message. take_scan then returns false, yet clears the receiver,
    // so the ended scan no longer counts as under way.
    tx.reset();
    EXPECT_FALSE(take_scan(state));
    EXPECT_EQ(state.list.size(), 1u);
    EXPECT_FALSE(state.scan);
}

TEST(RecordingsScan, ARefusedFolderIsLoggedOnceAndNeverScanned) {
    hvx_test::LogCapture log("warn");
    Workers workers;
    // The folder argument can carry an error instead of a path. The warning is written here, when
    // the state is made, and not by the scans that follow.
    auto state = make_recordings(hvx_core::fail("/tmp/opc-ui-recordings belongs to another user"), {});
    EXPECT_EQ(log.matching("belongs to another user").size(), 1u);
    // Returns before it asks for a thread, since there is no folder to list, and leaves no
    // receiver behind.
    start_scan(state, workers.spawn());
    EXPECT_TRUE(workers.bodies.empty());
    EXPECT_FALSE(state.scan);
}

TEST(RecordingsScan, TheRealWorkerSendsTheList) {
    hvx_test::TempDir dir;
    recording(dir / "one", 1000);
    Repaints repaints;
    auto state = make_recordings(dir.path(), repaints.handle());
    // Without a second argument the scan runs on a thread of its own.
    start_scan(state);
    ASSERT_TRUE(state.scan);
    // Waits for the list, unlike take_scan, because nothing tells this test when the real thread
    // is done.
    auto got = state.scan->recv();
    ASSERT_TRUE(got);
    EXPECT_EQ(recording_names(*got.value), std::vector<std::string>{"one"});
}

}  // namespace
