/*
 * Checks the text of a crash report, and the folder the reports are kept in. The text tests pass
 * in fixed times and homes, so their results don't depend on the machine's clock or user. The
 * folder tests work in temporary directories, where a report's time is carried by its file name,
 * crash-<seconds>.txt. Listing and pruning go by that name, which is why its parsing has a table
 * of its own.
 */
#include "../crash/crash_report.hpp"

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace fs = std::filesystem;
using halvex::crash::CrashReport;

TEST(CrashReportText, HasTheFixedLinesInOrder) {
    CrashReport r{"boom", "engine/poll:10:5", "mb-engine", "   0: f\n             at x"};
    // Without a home no path is shortened. The backtrace passed in has no final newline, and the
    // expected text shows that one is added.
    EXPECT_EQ(halvex::crash::format_crash_report(r, 1700000000, std::nullopt),
              "Halvex crash report\n"
              "version: 0.2.0\n"
              "time: 2023-11-14 22:13:20 UTC (unix 1700000000)\n"
              "os: linux x86_64\n"
              "thread: mb-engine\n"
              "location: engine/poll:10:5\n"
              "message: boom\n"
              "\n"
              "backtrace:\n"
              "   0: f\n             at x\n");
}

TEST(CrashReportText, DatesFromTheEpoch) {
    EXPECT_EQ(halvex::crash::utc_date_time(0), "1970-01-01 00:00:00");
    EXPECT_EQ(halvex::crash::utc_date_time(951782400), "2000-02-29 00:00:00");  // a leap day
    // The last second before 2100, which is past the range of a signed 32-bit time.
    EXPECT_EQ(halvex::crash::utc_date_time(4102444799), "2099-12-31 23:59:59");
}

TEST(CrashReportText, HomeBecomesTildeOnlyWhenLongEnough) {
    CrashReport r{"cannot read /home/op/data.csv", "a:1:1", "main", "at /home/op/bin"};
    auto text = halvex::crash::format_crash_report(r, 0, std::string("/home/op"));
    EXPECT_NE(text.find("message: cannot read ~/data.csv\n"), std::string::npos);
    // Searches the whole text, so the path in the backtrace has to be shortened as well as the one
    // in the message.
    EXPECT_EQ(text.find("/home/op"), std::string::npos);
    // Replacing a home of "/" would turn every slash in the report into a tilde.
    auto root = halvex::crash::format_crash_report(r, 0, std::string("/"));
    EXPECT_NE(root.find("/home/op/data.csv"), std::string::npos) << "a one-byte home changes nothing";
}

TEST(CrashReportText, MessageCutAtTwoThousandCharacters) {
    std::string message;
    for (int i = 0; i < 5000; ++i) message += "\xC3\xA9";  // é, two bytes each
    std::string cut = halvex::crash::cut_message(message);
    // The limit counts characters, not bytes: 2000 of the 5000 two-byte characters remain, which
    // makes 4000 bytes. A cut at 2000 bytes would keep only half of them.
    EXPECT_EQ(cut.size(), 4000u);
    EXPECT_EQ(halvex::crash::cut_message("short"), "short");
}

TEST(CrashReportNames, OnlyWellFormedNamesAreReports) {
    // nullopt marks a name that is no report. A leading plus is accepted, a minus or a space is
    // not, and a number too large for 64 bits is refused instead of wrapping round to 0.
    struct {
        const char* name;
        std::optional<std::uint64_t> seconds;
    } cases[] = {
        {"crash-1700000000.txt", 1700000000}, {"crash-+7.txt", 7},   {"crash-12.txt", 12},
        {"crash-abc.txt", std::nullopt},      {"crash-.txt", std::nullopt}, {"crash-12.log", std::nullopt},
        {"seen", std::nullopt},               {"crash--1.txt", std::nullopt}, {"crash- 1.txt", std::nullopt},
        {"crash-18446744073709551616.txt", std::nullopt},  // one past u64
        {"crash-18446744073709551615.txt", 18446744073709551615ull},
        {"crash-1.txt", 1},  // eleven characters: the shortest report name
    };
    for (const auto& c : cases) EXPECT_EQ(halvex::crash::report_seconds(c.name), c.seconds) << c.name;
}

TEST(CrashReportFolder, PruneKeepsTheTenNewestAndOtherFiles) {
    hvx_test::TempDir dir;
    // Writes the times 101 to 112, so pruning to ten must remove 101 and 102 and leave 103 as the
    // oldest.
    for (int i = 1; i <= 12; ++i) hvx_test::write_text(dir / ("crash-" + std::to_string(100 + i) + ".txt"), "r");
    for (const char* other : {"seen", "crash-abc.txt", "crash-12.log"}) hvx_test::write_text(dir / other, "x");
    halvex::crash::prune_crash_reports(dir.path());
    auto left = halvex::crash::list_crash_reports(dir.path());
    // Sorted here so that the test does not depend on the order of the listing.
    std::sort(left.begin(), left.end());
    ASSERT_EQ(left.size(), 10u);
    EXPECT_EQ(left.front().first, 103u);
    EXPECT_EQ(left.back().first, 112u);
    // Names that don't parse as reports neither count towards the ten nor get deleted, even with
    // the "crash-" prefix.
    for (const char* other : {"seen", "crash-abc.txt", "crash-12.log"}) EXPECT_TRUE(fs::exists(dir / other)) << other;
}

TEST(CrashReportFolder, MissingFolderListsNothing) {
    hvx_test::TempDir dir;
    EXPECT_TRUE(halvex::crash::list_crash_reports(dir / "none").empty());
}

TEST(CrashReportFolder, SecondReportInTheSameSecondIsAppended) {
    hvx_test::TempDir dir;
    ASSERT_TRUE(halvex::crash::write_crash_report(dir.path(), 42, "first\n"));
    ASSERT_TRUE(halvex::crash::write_crash_report(dir.path(), 42, "second\n"));
    // The extra newline is a blank line between the two reports. Overwriting would have lost the
    // first one.
    EXPECT_EQ(hvx_test::read_text(dir / "crash-42.txt"), "first\n\nsecond\n");
}

}  // namespace
