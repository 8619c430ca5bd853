/*
 * Runs the recordings scan on real files in a temporary folder and checks what ends up in a
 * RecordingsList. The tests write files with chosen modification times, call scan, and compare the
 * grouping, the order, the line counts, the selection and the error. Some tests scan twice into
 * the same list, because the line cache and the selection carry over from one scan to the next.
 * The last test skips the disk and builds entries by hand to check the texts shown for them.
 */
#include <mb_ui/recordings/folder.hpp>

#include <hvx_core/thousands.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using mb_ui::recordings::RecordingEntry;
using mb_ui::recordings::RecordingsList;

// Writes `text` to `path` and stamps its modification time.
void put(const fs::path& path, std::string_view text, std::int64_t seconds, long nanos = 0) {
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // time is stamped; a later flush would replace the stamp.
    std::ofstream(path, std::ios::binary) << text;
    const timespec times[2] = {{seconds, nanos}, {seconds, nanos}};
    // A failed ASSERT here returns from this helper only, and the calling test goes on.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Gives the first match in list order, so a stem found in two folders yields its newer entry. The
// pointer refers into list.entries and must not be used after another scan into the same list.
const RecordingEntry* by_stem(const RecordingsList& list, std::string_view stem) {
    for (const auto& e : list.entries)
        if (e.stem == stem) return &e;
    return nullptr;
}

// Nine files give six entries. The two "bench" files in the root share one, the same stem under
// "old" gets its own, and notes.txt and the file two levels down are left out.
TEST(RecordingsScan, GroupsFilesByStemAndFolderAndAttributesThem) {
    hvx_test::TempDir dir;
    const fs::path root = dir / "recordings";
    put(root / "bench-20260313-091500-readings.csv", "time,unit\n1,2\n3,4\n", 1000);
    put(root / "bench-20260313-091500-frames.txt", "tx\nrx", 1100);
    put(root / "bench-sim-20260101-000000-frames.txt", "", 900);
    put(root / "old" / "bench-20260313-091500-readings.csv", "h\n", 800);
    put(root / "old" / "deeper" / "bench-20250101-000000-readings.csv", "h\n", 700);
    put(root / "-readings.csv", "h\n", 600);
    put(root / "20260313-091500-frames.txt", "x\n", 500);
    put(root / "benchmark-20260313-091500-frames.txt", "x\n", 400);
    put(root / "notes.txt", "not a recording\n", 300);

    RecordingsList list;
    // "bench" is also the start of "bench-sim" and of "benchmark", so a plain prefix match would
    // attribute files to the wrong connection.
    const std::vector<std::string> ids{"bench", "bench-sim", "20260313-091500", ""};
    EXPECT_EQ(mb_ui::recordings::scan(list, root, ids), 6u);
    EXPECT_FALSE(list.error);
    EXPECT_TRUE(list.scanned);

    // Newest first by the earlier file of each entry; the two "bench" stems stay apart by folder.
    std::vector<std::string> stems;
    for (const auto& e : list.entries) stems.push_back(e.stem);
    // The sort times are 1000 (the earlier of 1000 and 1100), 900, 800, 600, 500 and 400.
    EXPECT_EQ(stems, (std::vector<std::string>{"bench-20260313-091500", "bench-sim-20260101-000000",
                                                "bench-20260313-091500", "", "20260313-091500",
                                                "benchmark-20260313-091500"}));
    ASSERT_EQ(list.entries.size(), 6u);
    const auto& bench = list.entries[0];
    EXPECT_EQ(bench.stem, "bench-20260313-091500");
    EXPECT_EQ(bench.connection, "bench");
    ASSERT_TRUE(bench.readings && bench.frames);
    EXPECT_EQ(bench.readings->lines, 3u);
    EXPECT_EQ(bench.frames->lines, 2u);  // the last line has no "\n"
    // The header takes 10 bytes with its line end and the two rows 4 each: 10 + 4 + 4 = 18.
    EXPECT_EQ(bench.readings->size, 18u);
    // 2026-03-13 09:15:00 read as UTC.
    EXPECT_EQ(bench.started, 1773393300);

    EXPECT_EQ(list.entries[1].stem, "bench-sim-20260101-000000");
    EXPECT_EQ(list.entries[1].connection, "bench-sim");  // the longer id wins
    // An empty file still makes an entry with a frame log; it just counts no lines.
    EXPECT_EQ(list.entries[1].frames->lines, 0u);
    EXPECT_FALSE(list.entries[1].readings);

    EXPECT_EQ(list.entries[2].stem, "bench-20260313-091500");
    EXPECT_EQ(list.entries[2].readings->path.parent_path(), root / "old");
    EXPECT_FALSE(list.entries[2].frames);

    const auto* empty = by_stem(list, "");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->connection);
    EXPECT_FALSE(empty->started);

    const auto* stamp = by_stem(list, "20260313-091500");
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->started, 1773393300);
    EXPECT_EQ(stamp->connection, "20260313-091500");  // an id equal to the whole stem

    const auto* longer = by_stem(list, "benchmark-20260313-091500");
    ASSERT_TRUE(longer);
    EXPECT_FALSE(longer->connection) << "an id followed by a letter does not fit";
    EXPECT_EQ(by_stem(list, "bench-20250101-000000"), nullptr) << "two levels down is not scanned";
}

TEST(RecordingsScan, StartTimesComeOnlyFromAWholeStampAtTheEnd) {
    struct Case {
        const char* stem;
        std::optional<std::int64_t> started;
    };
    // The rows change one thing at a time: 29 February passes in the leap year 2024, hour 24
    // fails, and seven digits on either side of the dash fail. One numeric suffix such as "-2" is
    // accepted, but a bare dash, a letter in the suffix or a second suffix is not.
    const Case cases[] = {
        {"pump-20260313-091500", 1773393300},
        {"20240229-235959", 1709251199},
        {"pump-20260230-101010", std::nullopt},  // no 30 February
        {"pump-20260313-241500", std::nullopt},
        {"pump_20260313-091500", std::nullopt},  // the stamp follows a "-"
        {"pump-2026031-3091500", std::nullopt},
        {"0260313-091500", std::nullopt},
        {"pump-20260313-091500-2", 1773393300},  // the recorder's name when the stem is taken
        {"20260313-091500-14", 1773393300},
        {"pump-20260313-091500-", std::nullopt},
        {"pump-20260313-091500-2a", std::nullopt},
        {"pump-20260313-091500-2-3", std::nullopt},
        {"pump-20260313-0915002", std::nullopt},
        {"pump_20260313-091500-2", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(mb_ui::recordings::started_of(c.stem), c.started) << c.stem;
}

// "d" leads at 3000 s, "a" and "b" tie at 2000 s and fall back to the stem, and "c" comes last
// because its earlier file is from 1000 s.
TEST(RecordingsScan, OrdersByTheEarlierFileThenByStem) {
    hvx_test::TempDir dir;
    const fs::path root = dir / "r";
    put(root / "b-readings.csv", "h\n", 2000);
    put(root / "a-frames.txt", "x\n", 2000);
    put(root / "c-readings.csv", "h\n", 5000);  // newer readings, older frame log: sorts by the frame log
    put(root / "c-frames.txt", "x\n", 1000);
    put(root / "d-frames.txt", "x\n", 3000, 5);
    RecordingsList list;
    mb_ui::recordings::scan(list, root, {});
    std::vector<std::string> stems;
    for (const auto& e : list.entries) stems.push_back(e.stem);
    EXPECT_EQ(stems, (std::vector<std::string>{"d", "a", "b", "c"}));
}

TEST(RecordingsScan, CountsLinesOnceForEachFileVersion) {
    hvx_test::TempDir dir;
    const fs::path root = dir / "r";
    const fs::path file = root / "x-readings.csv";
    put(file, "h\n1\n", 1000);
    RecordingsList list;
    mb_ui::recordings::scan(list, root, {});
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].readings->lines, 2u);

    // Same size and time: the cached count is used, even though the content differs.
    put(file, "h\nhh", 1000);
    mb_ui::recordings::scan(list, root, {});
    EXPECT_EQ(list.entries[0].readings->lines, 2u);
    // Neither the size (4 bytes) nor the time changed, so the second scan added nothing to the
    // cache.
    EXPECT_EQ(list.line_cache.size(), 1u);

    put(file, "h\n1\n2", 1001);  // grew: counted again, the unterminated line included
    mb_ui::recordings::scan(list, root, {});
    EXPECT_EQ(list.entries[0].readings->lines, 3u);
    // The count of the earlier version stays in the cache beside the new one.
    EXPECT_EQ(list.line_cache.size(), 2u);
}

// The selection is an index: 5 with three entries becomes 2, and with no entries it becomes 0, not
// one below the size.
TEST(RecordingsScan, ASelectionPastTheEndMovesToTheLastEntry) {
    hvx_test::TempDir dir;
    const fs::path root = dir / "r";
    for (const char* stem : {"a", "b", "c"}) put(root / (std::string(stem) + "-frames.txt"), "x\n", 1000);
    RecordingsList list;
    list.selected = 5;
    mb_ui::recordings::scan(list, root, {});
    EXPECT_EQ(list.selected, 2u);
    fs::remove_all(root);
    // The folder is made again so that the scan meets an empty folder; a missing one would set the
    // error.
    fs::create_directories(root);
    mb_ui::recordings::scan(list, root, {});
    EXPECT_EQ(list.selected, 0u);
    EXPECT_FALSE(list.error);
}

TEST(RecordingsScan, AMissingFolderIsAnErrorForTheViewAndAnEmptyReplyFromTheWorker) {
    hvx_test::TempDir dir;
    RecordingsList list;
    // This entry stands for an earlier result, so the check below proves that a failed scan clears
    // the list.
    list.entries.push_back({});
    mb_ui::recordings::scan(list, dir / "absent", {});
    EXPECT_TRUE(list.entries.empty());
    ASSERT_TRUE(list.error);
    EXPECT_FALSE(list.error->empty());
    EXPECT_TRUE(list.scanned);

    std::optional<std::vector<RecordingEntry>> reply;
    std::optional<std::string> error;
    bool repainted = false;
    // The results are read right after this call, so both callbacks have to run before it returns,
    // the reply ahead of the repaint.
    mb_ui::recordings::scan_recordings_worker(
        dir / "absent", {},
        [&](std::vector<RecordingEntry> e, std::optional<std::string> why) {
            reply = std::move(e);
            error = std::move(why);
        },
        [&] {
            EXPECT_TRUE(reply) << "the reply is sent before the repaint";
            repainted = true;
        });
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->empty());
    EXPECT_EQ(error, list.error) << "the Recordings tab shows why";
    EXPECT_TRUE(repainted);
}

TEST(RecordingsText, ThousandsSizesAndStartTimes) {
    EXPECT_EQ(hvx_core::thousands::grouped(0), "0");
    EXPECT_EQ(hvx_core::thousands::grouped(999), "999");
    EXPECT_EQ(hvx_core::thousands::grouped(1000), "1,000");
    EXPECT_EQ(hvx_core::thousands::grouped(1234567), "1,234,567");

    struct Case {
        std::uint64_t size;
        const char* text;
    };
    // Units step by 1000, not 1024. The KB texts drop trailing zeros ("1 KB", "1.5 KB"), while a
    // whole number of MB keeps one decimal ("1.0 MB").
    for (const auto& c : {Case{999, "999 B"}, Case{1000, "1 KB"}, Case{1500, "1.5 KB"}, Case{999'999, "999.999 KB"},
                          Case{1'000'000, "1.0 MB"}, Case{2'500'000, "2.5 MB"}}) {
        RecordingEntry e;
        e.frames = mb_ui::recordings::RecordingFile{"f", std::nullopt, c.size, 12};
        EXPECT_EQ(mb_ui::recordings::recording_detail(e), std::string("12 frame lines · ") + c.text) << c.size;
    }
    // A readings file of one line holds just its header, so there are no reads to report and the
    // frame lines are shown instead. The size still adds both files: 10 + 5 = 15 B.
    RecordingEntry header_only;
    header_only.readings = mb_ui::recordings::RecordingFile{"r", std::nullopt, 10, 1};
    header_only.frames = mb_ui::recordings::RecordingFile{"f", std::nullopt, 5, 1234};
    EXPECT_EQ(mb_ui::recordings::recording_detail(header_only), "1,234 frame lines · 15 B");
    // 1001 lines less the header are 1,000 reads, and reads now take the place of the frame lines.
    header_only.readings->lines = 1001;
    EXPECT_EQ(mb_ui::recordings::recording_detail(header_only), "1,000 reads · 15 B");

    RecordingEntry stamped;
    // The time zone is not set yet at this point, so the text for a start taken from the name has
    // to be the same in any zone.
    stamped.started = 1767225600;  // 2026-01-01 00:00:00
    EXPECT_EQ(mb_ui::recordings::format_started(stamped), "Jan 1, 00:00");
    stamped.started = 1773393300 - 600;
    EXPECT_EQ(mb_ui::recordings::format_started(stamped), "Mar 13, 09:05");

    // With neither a start nor files there is no text. With files alone the earlier modification
    // time is used: 09:15 less an hour gives 08:15. The zone is pinned to UTC first to make that
    // text predictable.
    RecordingEntry timed;
    EXPECT_EQ(mb_ui::recordings::format_started(timed), std::nullopt);
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    timed.readings = mb_ui::recordings::RecordingFile{"r", mb_ui::recordings::FileTime{1773393300, 0}, 1, 1};
    timed.frames = mb_ui::recordings::RecordingFile{"f", mb_ui::recordings::FileTime{1773393300 - 3600, 0}, 1, 1};
    EXPECT_EQ(mb_ui::recordings::format_started(timed), "Mar 13, 08:15");
}

}  // namespace
