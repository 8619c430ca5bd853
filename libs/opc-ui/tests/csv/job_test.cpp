// The CSV export's write job and the wake-up callback: a real file written by the job, its answer
// as the plug-in's notice, and workers that run when the test says, refuse to start or are real.
#include <opc_ui/csv/export.hpp>
#include <opc_ui/dialogs/window_link.hpp>

#include <hvx_test/held_threads.hpp>
#include <hvx_test/stopped_writer.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace csv = opc_ui::csv;
using Workers = hvx_test::HeldWorkers;
using Repaints = hvx_test::RepaintCount;

// The notices of the finished exports, in the order they were started; running ones stay.
std::vector<halvex::request::ShowToast> poll_all(std::vector<csv::CsvWriteHandle>& pending) {
    std::vector<halvex::request::ShowToast> notices;
    // A poll that returns false means finished: the handle is erased and its notice has just been
    // appended. Pending handles return true and stay for the next call.
    std::erase_if(pending, [&](csv::CsvWriteHandle& handle) { return !csv::poll_csv_write(notices, handle); });
    return notices;
}

TEST(CsvJob, AnExportReplacesTheFileAndNamesOnlyTheFileAndTheRows) {
    hvx_test::TempDir dir;
    const auto path = dir / "exports" / "history-x.csv";
    // Needed because an export does not create folders itself.
    std::filesystem::create_directories(path.parent_path());
    // Longer than the new content, so a write over the old bytes without cutting the file would
    // leave a tail and fail the last check.
    hvx_test::write_text(path, "an older and much longer file content\n");
    Workers workers;
    Repaints repaints;
    std::vector<csv::CsvWriteHandle> pending;
    // The row count is handed in for the notice, not counted from the text: one header line is
    // written and 120 rows are reported.
    pending.push_back(csv::start_export(path, "source_timestamp,value\n", 120, repaints.handle(), workers.spawn()));
    // The held worker has not run yet, so the poll finds an open, empty channel.
    EXPECT_TRUE(poll_all(pending).empty()) << "still being written";
    EXPECT_EQ(pending.size(), 1u);
    workers.run_all();
    // One request per export, so the window wakes to poll the answer.
    EXPECT_EQ(repaints.requests(), 1);
    EXPECT_EQ(workers.names, std::vector<std::string>{std::string(csv::writer_thread)});
    const auto notices = poll_all(pending);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "Exported history-x.csv");
    EXPECT_EQ(notices[0].body, "120 rows");
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(hvx_test::read_text(path), "source_timestamp,value\n");
}

TEST(CsvJob, AnExportKilledPartWayLeavesTheOldFileWhole) {
    hvx_test::TempDir dir;
    const auto path = dir / "history-x.csv";
    hvx_test::write_text(path, "the export of yesterday\n");
    // Runs the job up to the point where its temporary file would be renamed over the target, and
    // stops it there. Killing it then stands for a crash at the worst moment.
    hvx_test::WriterStoppedBeforeRename writer([&] {
        auto [tx, rx] = hvx_core::channel<csv::CsvWriteResult>();
        // The content is far longer than the old file, so a partial write into the target itself
        // would show.
        csv::write_file_job(csv::Job{std::move(tx), path, std::string(100000, 'x'), {}, 1});
    });
    ASSERT_TRUE(writer.stopped()) << "the export never wrote through a temporary file";
    ASSERT_TRUE(writer.kill());
    EXPECT_EQ(hvx_test::read_text(path), "the export of yesterday\n");
}

TEST(CsvJob, WhatCannotBeWrittenOrStartedIsReportedInStartOrder) {
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "plain-file", "x");
    Workers workers;
    std::vector<csv::CsvWriteHandle> pending;
    // The parent of a.csv is a plain file, which the system reports as not a directory.
    pending.push_back(csv::start_export(dir / "plain-file" / "a.csv", "a\n", 1, {}, workers.spawn()));
    // Refusal covers just the next start. That job never runs, so its channel closes without a
    // result and the notice says that the writer stopped.
    workers.refuse = true;
    pending.push_back(csv::start_export(dir / "b.csv", "b\n", 1, {}, workers.spawn()));
    workers.refuse = false;
    pending.push_back(csv::start_export(dir / "c.csv", "c\n", 2, {}, workers.spawn()));
    pending.push_back(csv::start_export(dir / "nowhere" / "d.csv", "d\n", 1, {}, workers.spawn()));
    workers.run_all();
    // Notices follow the order of the starts, with the refused export in second place although it
    // ended before the others ran.
    const auto notices = poll_all(pending);
    ASSERT_EQ(notices.size(), 4u);
    EXPECT_EQ(notices[0].title, "The CSV file was not written");
    EXPECT_EQ(notices[0].body, "Not a directory");
    EXPECT_EQ(notices[1].title, "The CSV file was not written");
    EXPECT_EQ(notices[1].body, "The writer stopped.");
    EXPECT_EQ(notices[2].title, "Exported c.csv");
    EXPECT_EQ(notices[2].body, "2 rows");
    EXPECT_EQ(notices[3].body, "No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(dir / "b.csv"));
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere")) << "no folder is made for a mistyped path";
}

TEST(CsvJob, TheRealWorkerWritesAndAnswersOnItsChannel) {
    hvx_test::TempDir dir;
    // No spawner is passed, so a real thread does the writing; recv below waits for its answer.
    auto rx = csv::start_export(dir / "items.csv", "display_name\n", 1, {});
    auto got = rx.recv();
    ASSERT_TRUE(got);
    // Two layers: the check above asks whether an answer arrived, this one whether that answer is
    // a success.
    ASSERT_TRUE(got.value->has_value()) << got.value->error();
    EXPECT_EQ((*got.value)->path, dir / "items.csv");
    EXPECT_EQ((*got.value)->rows, 1u);
    EXPECT_EQ(hvx_test::read_text(dir / "items.csv"), "display_name\n");
}

TEST(Wake, CallsBeforeTheFirstFrameAreLostAndTheFirstHandleStays) {
    opc_ui::dialogs::Wake wake;
    wake.callback();  // the engine calling while the plug-in is still being built
    wake.handle().request();
    Repaints window, later;
    wake.fill(window.handle());
    // The second fill has no effect; later requests keep going to the first window.
    wake.fill(later.handle());
    // Calls made before the fill are not stored and replayed.
    EXPECT_EQ(window.requests(), 0);
    wake.callback();
    wake.handle().request();
    // One request from the callback and one from the handle: both reach the same window.
    EXPECT_EQ(window.requests(), 2);
    EXPECT_EQ(later.requests(), 0);
}

}  // namespace
