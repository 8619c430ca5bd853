/*
 * Checks how the log file opens, rotates, takes records from several threads and copes with
 * folders it cannot use, and how an environment value becomes a log filter. The file tests each
 * work in a temporary folder of their own, push records through `write` and then look at what is
 * on disk: `halvex.log` for the current file and `halvex.log.1` for the one rotated out. Rotation
 * is driven by a table of sizes around the limit, while the threaded test sets a much smaller
 * limit to force several rotations.
 */
#include "../log_file.hpp"

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(LogFile, OpensOnFirstRecordCreatingItsFolders) {
    hvx_test::TempDir dir;
    halvex::LogFile log(dir / "logs" / "halvex.log");
    EXPECT_FALSE(fs::exists(dir / "logs")) << "nothing is created before the first record";
    log.write("");
    EXPECT_FALSE(fs::exists(dir / "logs")) << "an empty record is ignored";
    log.write("one\n");
    EXPECT_EQ(hvx_test::read_text(dir / "logs" / "halvex.log"), "one\n");
}

struct RotationCase {
    const char* name;
    std::size_t existing;      // bytes left by an earlier run
    std::size_t record;        // size of the next record
    bool rotates;
};

// The limit is 1'048'576 bytes and may be reached but not passed: 1'047'576 + 1'000 lands exactly
// on it and stays, one byte more rotates. An empty file never rotates, so a record larger than the
// limit is still written whole.
const RotationCase rotation_cases[] = {
    {"fits_exactly", 1'047'576, 1'000, false},
    {"one_byte_over", 1'047'577, 1'000, true},
    {"earlier_run_near_limit", 1'048'000, 1'000, true},
    {"huge_record_into_empty_file", 0, 2 * 1'048'576, false},
};

class LogRotation : public testing::TestWithParam<RotationCase> {};

TEST_P(LogRotation, RotatesBeforeARecordWouldPassTheLimit) {
    const auto& c = GetParam();
    hvx_test::TempDir dir;
    auto path = dir / "logs" / "halvex.log";
    if (c.existing) hvx_test::write_text(path, std::string(c.existing, 'o'));
    // An older copy is there in every case, so the test can tell whether it was replaced or left
    // alone.
    hvx_test::write_text(dir / "logs" / "halvex.log.1", "older");

    halvex::LogFile log(path);
    // One byte short, since the newline completes the record to exactly `c.record` bytes.
    std::string record(c.record - 1, 'n');
    record += '\n';
    log.write(record);

    if (c.rotates) {
        EXPECT_EQ(fs::file_size(dir / "logs" / "halvex.log.1"), c.existing) << "the old file replaces the older copy";
        EXPECT_EQ(hvx_test::read_text(path), record) << "the record starts the new file whole";
    } else {
        EXPECT_EQ(fs::file_size(path), c.existing + c.record);
        EXPECT_EQ(hvx_test::read_text(dir / "logs" / "halvex.log.1"), "older");
    }
    // The count includes bytes left by an earlier run, without which the limit would be measured
    // from zero after each start.
    EXPECT_EQ(log.written(), fs::file_size(path));
}

INSTANTIATE_TEST_SUITE_P(Table, LogRotation, testing::ValuesIn(rotation_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LogFile, ConcurrentWritersNeverInterleaveOrLoseRecords) {
    hvx_test::TempDir dir;
    // The four threads write 2'000 records of 100 bytes, 200'000 in all. A file of 65'536 bytes
    // holds 655 whole records, so the log rotates three times while they compete.
    halvex::LogFile log(dir / "halvex.log", 64 * 1024);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            std::string line = std::string(99, char('a' + t)) + "\n";
            for (int i = 0; i < 500; ++i) log.write(line);
        });
    for (auto& th : threads) th.join();
    std::string all = hvx_test::read_text(dir / "halvex.log.1") + hvx_test::read_text(dir / "halvex.log");
    // Only the last rotation's older file survives; every line present is whole.
    ASSERT_EQ(all.size() % 100, 0u);
    // Each record is one letter 99 times, so comparing a line with its own first letter shows any
    // mix of two threads.
    for (std::size_t i = 0; i < all.size(); i += 100)
        EXPECT_EQ(all.substr(i, 99), std::string(99, all[i])) << "torn record at " << i;
    EXPECT_LE(fs::file_size(dir / "halvex.log"), 64u * 1024);
}

TEST(LogFile, UnwritableFolderDropsRecordsAndReportsTheError) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    hvx_test::TempDir dir;
    fs::create_directories(dir / "ro");
    ::chmod((dir / "ro").c_str(), 0555);
    // Mode 0555 lets the folder be entered but nothing be created in it, so the missing `logs`
    // folder cannot be made.
    halvex::LogFile log(dir / "ro" / "logs" / "halvex.log");
    log.write("dropped\n");
    EXPECT_FALSE(fs::exists(dir / "ro" / "logs"));
    EXPECT_FALSE(log.ensure_open());
}

TEST(LogFile, EnsureOpenReportsTheOperatingSystemsError) {
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "file", "x");
    halvex::LogFile log(dir / "file" / "halvex.log");  // the parent is a file
    auto opened = log.ensure_open();
    ASSERT_FALSE(opened);
    EXPECT_FALSE(opened.error().empty());
    log.write("dropped\n");  // must not throw or crash
}

TEST(LogFilter, FromEnvironment) {
    using hvx_core::log::Level;
    auto debug = halvex::filter_from_env("debug");
    EXPECT_TRUE(debug.allows("tessel_ui::fonts", Level::Debug));
    auto off = halvex::filter_from_env("");
    EXPECT_FALSE(off.allows("halvex::crash", Level::Error));
    // One bad directive discards the whole string: had its "warn" part been kept, the fonts target
    // would pass at Warn too.
    auto unparsable = halvex::filter_from_env("warn,foo=loud");
    EXPECT_TRUE(unparsable.allows("halvex::crash", Level::Warn));
    EXPECT_FALSE(unparsable.allows("tessel_ui::fonts", Level::Warn));
    // Had the invalid byte merely been dropped, "trace" would let Info through.
    auto not_utf8 = halvex::filter_from_env(std::string("trace\xff"));
    EXPECT_FALSE(not_utf8.allows("halvex::crash", Level::Info));
    auto unset = halvex::filter_from_env(std::nullopt);
    EXPECT_TRUE(unset.allows("halvex::crash", Level::Warn));
}

}  // namespace
