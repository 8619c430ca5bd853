// Recordings: the text forms as tables, and the files on a real disk (new names on a clash, the
// header, flushing, the first write error).
#include "file_size_limit.hpp"

#include <mb_engine/recorder.hpp>
#include <mb_engine/recorder_lines.hpp>

#include <mb_core/map.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <regex>

#include <sys/stat.h>

namespace {

using namespace mb_engine::recorder;
using mb_engine::FrameOutcome;
using mb_engine::FrameRecord;
using mb_engine_test::FileSizeLimit;

TEST(RecorderText, FileSlugs) {
    // Characters that do not fit a file name become a dash, and dashes at either end are dropped,
    // while a double dash inside stays as it is. Letters outside ASCII and the case of letters are
    // kept. An id with nothing left, such as "//", falls back to "connection".
    const struct {
        const char* id;
        const char* slug;
    } cases[] = {
        {"Line 3/Pump A", "Line-3-Pump-A"}, {"//", "connection"},     {"", "connection"},
        {"-a--b-", "a--b"},                 {"Kessel_Süd", "Kessel_Süd"}, {"泵站 2", "泵站-2"},
        {"a.b:c", "a-b-c"},                 {"MiXeD", "MiXeD"},
    };
    for (const auto& c : cases) EXPECT_EQ(file_slug(c.id), c.slug) << c.id;

    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so these fields mean 2 January 2026, 03:04:05.
    local.tm_year = 2026 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 2;
    local.tm_hour = 3;
    local.tm_min = 4;
    local.tm_sec = 5;
    EXPECT_EQ(file_stem("//", local), "connection-20260102-030405");
}

TEST(RecorderText, UtcTimes) {
    using namespace std::chrono;
    // Parts of a millisecond are cut off, not rounded: 1999 microseconds print as .001. A time
    // before 1970 prints as the epoch itself, so no negative time reaches the text.
    const struct {
        WallTime time;
        const char* text;
    } cases[] = {
        {WallTime{} + milliseconds(1'767'225'599'123), "2025-12-31T23:59:59.123Z"},
        {WallTime{}, "1970-01-01T00:00:00.000Z"},
        {WallTime{} - seconds(5), "1970-01-01T00:00:00.000Z"},
        {WallTime{} + microseconds(1'999), "1970-01-01T00:00:00.001Z"},
    };
    for (const auto& c : cases) {
        std::string out;
        push_utc_time(out, c.time);
        EXPECT_EQ(out, c.text);
    }
    const WallTime start = WallTime{} + seconds(100);
    // The engine clock counts microseconds: 7,500,000 - 5,000,000 is 2.5 seconds after the start.
    // The subtraction is on unsigned values in the next check too, where a reading older than the
    // start must not wrap to a huge offset.
    EXPECT_EQ(wall_time(start, 5'000'000, 7'500'000), start + milliseconds(2500));
    EXPECT_EQ(wall_time(start, 5'000'000, 1'000'000), start) << "before the start counts as the start";
}

TEST(RecorderText, FrameRecordsAsTwoLines) {
    const WallTime start = WallTime{} + std::chrono::seconds(86400);
    // Each record has its request at 1,000 and its reply at 21,000 microseconds. With an engine
    // start of 0 and a wall start one day after the epoch, the two lines read 00:00:00.001 and
    // 00:00:00.021 on 2 January 1970.
    auto record = [](FrameOutcome outcome, std::vector<std::uint8_t> reply, std::uint8_t purpose) {
        return FrameRecord{1, 1'000, 21'000, 17, 3, purpose, {0x11, 0x03, 0x00, 0x00, 0x00, 0x01}, std::move(reply), outcome};
    };
    const std::string tx = "1970-01-02T00:00:00.001Z TX unit=17 fc=03 11 03 00 00 00 01\n";
    // The request line does not depend on the outcome, so the cases share it. An empty reply
    // prints as "-", and an exception code without a standard name still gets a text. A served
    // frame swaps the directions: the request was received and the reply sent, so RX comes first.
    const struct {
        FrameRecord record;
        std::string text;
    } cases[] = {
        {record({FrameOutcome::Ok{}}, {0x11, 0x03, 0x02, 0x00, 0x2A}, 0),
         tx + "1970-01-02T00:00:00.021Z RX unit=17 fc=03 11 03 02 00 2A ok\n"},
        {record({FrameOutcome::Timeout{}}, {}, 0), tx + "1970-01-02T00:00:00.021Z RX unit=17 fc=03 - timeout\n"},
        {record({FrameOutcome::Exception{2}}, {0x11, 0x83, 0x02}, 1),
         tx + "1970-01-02T00:00:00.021Z RX unit=17 fc=03 11 83 02 exception 02 (Illegal data address)\n"},
        {record({FrameOutcome::Exception{0x0C}}, {0x11, 0x83, 0x0C}, 1),
         tx + "1970-01-02T00:00:00.021Z RX unit=17 fc=03 11 83 0C exception 0C (Non-standard exception)\n"},
        {record({FrameOutcome::CrcMismatch{0x12AB, 0x00CD}}, {0x11}, 0),
         tx + "1970-01-02T00:00:00.021Z RX unit=17 fc=03 11 crc computed 12AB received 00CD\n"},
        {record({FrameOutcome::Malformed{"short reply"}}, {0x11}, 0),
         tx + "1970-01-02T00:00:00.021Z RX unit=17 fc=03 11 malformed: short reply\n"},
        {record({FrameOutcome::Ok{}}, {0x11, 0x03, 0x02, 0x00, 0x2A}, mb_engine::purpose::served),
         "1970-01-02T00:00:00.001Z RX unit=17 fc=03 11 03 00 00 00 01\n"
         "1970-01-02T00:00:00.021Z TX unit=17 fc=03 11 03 02 00 2A ok\n"},
    };
    for (const auto& c : cases) {
        std::string out;
        push_frame_record(out, c.record, start, 0);
        EXPECT_EQ(out, c.text);
    }
    // The function code is printed in decimal, unlike the frame bytes, so 16 stays "16" and not
    // "10". Without an outcome the line ends after the bytes.
    std::string fc16;
    push_frame_line(fc16, start, "TX", 1, 16, {}, std::nullopt);
    EXPECT_EQ(fc16, "1970-01-02T00:00:00.000Z TX unit=1 fc=16 -\n");
}

mb_core::Register named(std::string name, std::string unit) {
    mb_core::Register r;
    r.name = std::move(name);
    r.unit = std::move(unit);
    return r;
}

// Directory iteration has no fixed order, so the names are sorted. The tests rely on that: for a
// single recording names[0] is the frame log and names[1] the readings file, since "-frames" sorts
// before "-readings".
std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(RecorderFiles, RowsReachTheDiskOnFlushAndTheHeaderComesFirst) {
    hvx_test::TempDir dir;
    // Neither level exists yet, so start has to make both.
    const auto folder = dir / "deep" / "rec";
    auto started = start("Line 3/Pump A", folder, 1'000'000);
    ASSERT_TRUE(started) << started.error();
    Recorder& r = **started;
    // Raw words are written as four hex digits each with a space between them. The value text is a
    // separate argument and is not worked out from the words.
    const std::uint16_t words[] = {0x41A4, 0x0000};
    r.write_reading(named("Temp, inlet", "°C"), 7, words, "20.5", 1'000'000);
    // An empty span of words and an empty unit leave their columns blank, and quotes inside a
    // value are doubled within a quoted field.
    r.write_reading(named("Mode", ""), 7, {}, "say \"hi\"", 1'000'000);
    r.write_frame(FrameRecord{1, 1'000'000, 1'000'000, 7, 3, 0, {0x07}, {}, {FrameOutcome::Timeout{}}});

    const auto names = files_in(folder);
    ASSERT_EQ(names.size(), 2u);
    const std::regex frames_name(R"(Line-3-Pump-A-\d{8}-\d{6}-frames\.txt)");
    const std::regex readings_name(R"(Line-3-Pump-A-\d{8}-\d{6}-readings\.csv)");
    EXPECT_TRUE(std::regex_match(names[0].string(), frames_name)) << names[0];
    EXPECT_TRUE(std::regex_match(names[1].string(), readings_name)) << names[1];
    // The file is made at the start, but even the header waits in the buffer.
    EXPECT_EQ(hvx_test::read_text(folder / names[1]), "") << "buffered until a flush";

    r.flush();
    const std::string csv = hvx_test::read_text(folder / names[1]);
    // The times come from the real clock here, so only their shape is matched. Only fields that
    // need it are quoted: the name with the comma and the value with the quotes, but not Mode.
    const std::regex rows("time,unit,register,raw_words,value,unit_of_measure\n"
                          R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z,7,"Temp, inlet",41A4 0000,20\.5,°C)"
                          "\n"
                          R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z,7,Mode,,"say ""hi""",)"
                          "\n");
    EXPECT_TRUE(std::regex_match(csv, rows)) << csv;
    const std::string log = hvx_test::read_text(folder / names[0]);
    EXPECT_NE(log.find(" TX unit=7 fc=03 07\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" RX unit=7 fc=03 - timeout\n"), std::string::npos) << log;
    const auto status = r.status();
    EXPECT_EQ(status.readings, 2u);
    // One frame record makes two lines in the log but counts as one frame.
    EXPECT_EQ(status.frames, 1u);
    EXPECT_EQ(status.folder, folder.string());
    EXPECT_TRUE(r.finish());
}

// The engine clock stands still while the computer sleeps, and the wall clock may be stepped: a
// line carries the wall time of its writing, not that of the start plus the engine time since.
TEST(RecorderFiles, LinesCarryTheWallTimeOfTheirWritingAfterASleepOrAStep) {
    using namespace std::chrono;
    const WallTime ten = WallTime{} + seconds(1'767'225'600 + 36'000);  // 2026-01-01T10:00:00Z
    const std::uint64_t start_us = 1'000'000, now_us = 601'000'000;   // written ten minutes after the start
    // A line's time is the wall time at writing less the age of the reading. The age is
    // 601,000,000 - 600,500,000 microseconds, half a second, so a write at 11:00:00 after the
    // sleep gives 10:59:59.500. A reading from before the start is given the start's own time,
    // 10:00:00.
    const struct {
        const char* what;
        WallTime wall_at_writing;
        std::uint64_t read_us;
        const char* time;
    } cases[] = {
        {"clocks agree", ten + minutes(10), 600'500'000, "2026-01-01T10:09:59.500Z"},
        {"slept 50 minutes", ten + hours(1), 600'500'000, "2026-01-01T10:59:59.500Z"},
        {"wall clock stepped back", ten + minutes(5), 600'500'000, "2026-01-01T10:04:59.500Z"},
        {"read before the start", ten + minutes(10), 500'000, "2026-01-01T10:00:00.000Z"},
    };
    hvx_test::TempDir dir;
    int n = 0;
    for (const auto& c : cases) {
        // Each case starts at the same wall time, so in one shared folder the names would clash
        // and move on to "-2".
        const auto folder = dir / std::to_string(++n);
        // The lambdas hold references to now_us and to this case, so the recorder must not be used
        // past this turn of the loop.
        Clocks clocks{[&] { return now_us; }, [&] { return c.wall_at_writing; }};
        auto started = start("a", folder, start_us, ten, clocks);
        ASSERT_TRUE(started) << started.error();
        (*started)->write_reading(named("x", ""), 7, {}, "1", c.read_us);
        (*started)->write_frame(FrameRecord{1, c.read_us, c.read_us, 7, 3, 0, {0x07}, {}, {FrameOutcome::Timeout{}}});
        // Finishing writes out what is still buffered, so the files can be read below without a
        // flush.
        ASSERT_TRUE((*started)->finish());
        const auto names = files_in(folder);
        ASSERT_EQ(names.size(), 2u);
        const std::string time = c.time;
        EXPECT_EQ(hvx_test::read_text(folder / names[1]),
                  "time,unit,register,raw_words,value,unit_of_measure\n" + time + ",7,x,,1,\n")
            << c.what;
        EXPECT_EQ(hvx_test::read_text(folder / names[0]),
                  time + " TX unit=7 fc=03 07\n" + time + " RX unit=7 fc=03 - timeout\n")
            << c.what;
    }
}

// Register names and units are the user's and value texts may be the device's: in the readings
// file none of them becomes a formula in a spreadsheet, while a negative number stays a number.
TEST(RecorderFiles, ReadingsNeverHoldAFormula) {
    hvx_test::TempDir dir;
    auto started = start("f", dir.path(), 1'000'000);
    ASSERT_TRUE(started) << started.error();
    Recorder& r = **started;
    // A text that begins with =, +, - or @ gets a leading apostrophe. "-2+3" begins like a number
    // but is not one, so it is guarded too.
    r.write_reading(named("=1+2", "@SUM(A1)"), 7, {}, "-2+3", 1'000'000);
    // A lone "-" as the unit is guarded as well. The value needs both treatments: the apostrophe
    // goes in front of the text, and the quoting then wraps the whole, so it stands inside the
    // quotes.
    r.write_reading(named("+cmd|' /C calc'!A0", "-"), 7, {}, "=HYPERLINK(\"x\",\"y\")", 1'000'000);
    // The same leading minus is guarded in the name, but left alone in the value because "-2.5" is
    // a plain number.
    r.write_reading(named("-x", ""), 7, {}, "-2.5", 1'000'000);
    r.flush();
    const auto names = files_in(dir.path());
    ASSERT_EQ(names.size(), 2u);
    const std::string csv = hvx_test::read_text(dir.path() / names[1]);
    // The second row's pattern contains a closing bracket followed by a quote, which would end an
    // ordinary raw string, hence its own delimiter.
    const std::regex rows("time,unit,register,raw_words,value,unit_of_measure\n"
                          R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z,7,'=1\+2,,'-2\+3,'@SUM\(A1\))"
                          "\n"
                          R"re(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z,7,'\+cmd\|' /C calc'!A0,,"'=HYPERLINK\(""x"",""y""\)",'-)re"
                          "\n"
                          R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z,7,'-x,,-2\.5,)"
                          "\n");
    EXPECT_TRUE(std::regex_match(csv, rows)) << csv;
    EXPECT_TRUE(r.finish());
}

// Starts within one second get the same names: the later ones move on to "-2", "-3".
TEST(RecorderFiles, ASecondStartNeverTouchesTheFirstRecording) {
    hvx_test::TempDir dir;
    // One wall time is passed to all the starts, so they clash however slowly the test runs. File
    // names use local time, so the expected stem is made with localtime_r.
    const WallTime wall = std::chrono::system_clock::now();
    std::tm local{};
    const std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
    localtime_r(&seconds, &local);
    const std::string stem = file_stem("a", local);

    auto first = start("a", dir.path(), 0, wall);
    ASSERT_TRUE(first) << first.error();
    (*first)->write_reading(named("x", ""), 1, {}, "1", 0);
    auto second = start("a", dir.path(), 0, wall);  // while the first still holds its files
    ASSERT_TRUE(second) << second.error();
    ASSERT_TRUE((*first)->finish());
    ASSERT_TRUE((*second)->finish());
    // By now both earlier recordings are closed, so it is the files on disk that push this one on
    // to "-3".
    auto third = start("a", dir.path(), 0, wall);
    ASSERT_TRUE(third) << third.error();
    ASSERT_TRUE((*third)->finish());

    // Listed in sorted order: digits come before letters, so the "-2" and "-3" files stand ahead
    // of the plain stem.
    const std::vector<std::filesystem::path> expected = {
        stem + "-2-frames.txt", stem + "-2-readings.csv", stem + "-3-frames.txt",
        stem + "-3-readings.csv", stem + "-frames.txt",   stem + "-readings.csv",
    };
    EXPECT_EQ(files_in(dir.path()), expected);
    EXPECT_NE(hvx_test::read_text(dir / (stem + "-readings.csv")).find(",1,x,,1,\n"), std::string::npos)
        << "the first recording keeps its rows";
}

TEST(RecorderFiles, AFrameLogNameTakenAlreadyMovesTheStemOn) {
    hvx_test::TempDir dir;
    const WallTime wall = std::chrono::system_clock::now();
    std::tm local{};
    const std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
    localtime_r(&seconds, &local);
    const std::string stem = file_stem("b", local);
    // Someone else's file under the frame-log name: the readings file made beside it must go again.
    hvx_test::write_text(dir / (stem + "-frames.txt"), "not ours");
    // Only the frame-log name is taken, yet both files move on to "-2", so the two files of a
    // recording always share a stem.
    auto next = start("b", dir.path(), 0, wall);
    ASSERT_TRUE(next) << next.error();
    ASSERT_TRUE((*next)->finish());
    EXPECT_EQ(hvx_test::read_text(dir / (stem + "-frames.txt")), "not ours");
    const std::vector<std::filesystem::path> expected = {stem + "-2-frames.txt", stem + "-2-readings.csv",
                                                         stem + "-frames.txt"};
    // The exact listing also proves that no readings file is left under the plain stem.
    EXPECT_EQ(files_in(dir.path()), expected);
}

mode_t mode_of(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // The mask drops the file type and keeps the permission bits along with setuid, setgid and
    // sticky, so a stray special bit would fail the comparison too.
    return st.st_mode & 07777;
}

// A recording holds plant values and raw frames: its folders and files are the user's alone,
// whatever the umask the program was started under.
TEST(RecorderFiles, FoldersAndFilesAreOwnerOnlyWhateverTheUmask) {
    // A umask of 0 takes nothing away, so the modes come out right only if the recorder sets them
    // itself. 0022 would still let group and others read.
    for (const mode_t mask : {mode_t(0000), mode_t(0022)}) {
        hvx_test::TempDir dir;
        const auto folder = dir / "recordings" / "modbus";
        // The umask belongs to the whole process. It is put back before the first assertion, which
        // could leave the test early and pass the changed mask on to later tests.
        const mode_t was = ::umask(mask);
        auto started = start("a", folder, 0);
        ::umask(was);
        ASSERT_TRUE(started) << started.error();
        (*started)->write_reading(named("x", ""), 1, {}, "1", 0);
        ASSERT_TRUE((*started)->finish());

        // Both levels were made by start, so the parent is checked as well as the folder that was
        // asked for.
        EXPECT_EQ(mode_of(dir / "recordings"), 0700u) << "umask " << std::oct << mask;
        EXPECT_EQ(mode_of(folder), 0700u) << "umask " << std::oct << mask;
        const auto names = files_in(folder);
        ASSERT_EQ(names.size(), 2u);
        for (const auto& name : names) EXPECT_EQ(mode_of(folder / name), 0600u) << name << " umask " << std::oct << mask;
    }
}

TEST(RecorderFiles, FolderThatCannotBeMadeIsAnError) {
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "file", "x");
    // A plain file stands where a parent folder is needed, so making the folder fails even for a
    // user with full rights.
    auto started = start("a", dir / "file" / "rec", 0);
    ASSERT_FALSE(started);
    EXPECT_FALSE(started.error().empty());
}

TEST(RecorderFiles, TheFirstWriteErrorStopsBothFilesAndIsKept) {
    hvx_test::TempDir dir;
    auto started = start("a", dir.path(), 0);
    ASSERT_TRUE(started);
    Recorder& r = **started;
    // Long rows fill the buffer quickly: at over 1,000 bytes each, 66 of them pass 64 KiB, far
    // below the loop's bound of 1,000 calls.
    const std::string value(1000, 'v');
    {
        // The limit lies below one buffer's worth, so the first write-out already fails. The bound
        // on calls keeps the loop from running on if no error is ever reported.
        FileSizeLimit limit(4096);
        std::uint64_t calls = 0;
        while (!r.write_error() && calls < 1000) {  // past 64 KiB the buffer goes to disk and fails
            r.write_reading(named("x", ""), 1, {}, value, 0);
            ++calls;
        }
        ASSERT_TRUE(r.write_error()) << "the buffer's write-out hit the limit";
        EXPECT_EQ(r.status().readings, calls) << "the row that failed is counted";
        const auto failed_at = r.status();
        // The readings file hit the limit, but the frame log must stop as well. The whole status
        // is compared, so a row or a frame counted after the failure would show.
        r.write_reading(named("x", ""), 1, {}, value, 0);
        r.write_frame(FrameRecord{});
        r.flush();
        EXPECT_EQ(r.status(), failed_at) << "nothing is counted after the failure";
    }
    // The text kept is still the system's message for a file grown too large, even after the
    // further writes and the flush.
    EXPECT_EQ(*r.write_error(), std::error_code(EFBIG, std::generic_category()).message());
    (void)r.finish();
}

}  // namespace
