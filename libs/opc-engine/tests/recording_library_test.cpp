// The recordings folder listed and a recording read back: recordings written by the recorder,
// then damaged where it matters (a cut capture, a wrong manifest, bad and ill-formed rows, files
// missing or larger than a recording may be).
#include <opc_engine_testing/recorder_fixture.hpp>

#include <opc_engine/recording/library.hpp>
#include <opc_engine/recording/load.hpp>
#include <opc_engine/recording/values_file.hpp>

#include <hvx_core/pcapng.hpp>
#include <hvx_test/log_capture.hpp>
#include <hvx_test/support.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

namespace {

namespace fs = std::filesystem;
using namespace opc_engine;
using namespace opc_engine::recording;
using namespace opc_engine::recording::library;
using namespace recorder_fixture;
using opc_core::NodeId;

std::vector<ChunkRecord> sample_chunks() {
    namespace cs = chunk_samples;
    return {chunk(cs::hel(), 0, 1'700'000'001), chunk(cs::ack(), 1, 1'700'000'001), chunk(cs::opn(), 0, 1'700'000'002),
            chunk(cs::msg(4, 3), 0, 1'700'000'003), chunk(cs::msg(5, 3), 1, 1'700'000'004), chunk(cs::clo(), 0, 1'700'000'005)};
}

// A recording of one named item with a first value and two changes, and the sample chunks.
fs::path record(const fs::path& root, const std::string& name, std::int64_t started_ms = 1'700'000'000'000) {
    // Namespace index 1 picks urn:plant from the list below, so the loaded series is called
    // nsu=urn:plant;s=Tank.Level.
    const NodeId level{1, std::string("Tank.Level")};
    auto j = job(root, name);
    j.manifest.started_ms = started_ms;
    j.namespaces = {"http://opcfoundation.org/UA/", "urn:plant"};
    j.items[level] = {"Tank level", "m"};
    // The job is moved into the recorder, so it must be complete by this line.
    Running recorder(std::move(j));
    // The first value goes into the manifest and is no row of values.csv. The two changes offered
    // below are the rows, 100 and 200 ms after the start.
    recorder.offer(msg::InitialValues{{{level, number(1.5)}}});
    recorder.offer(msg::Values{{{level, number(1.75)}}, started_ms + 100});
    for (const auto& c : sample_chunks()) recorder.offer(msg::Chunk{c});
    // A Bad status on purpose: the change counts as a row and sets the last text and status, but
    // must not become a chart point.
    recorder.offer(msg::Values{{{level, number(2.0, 0x80340000)}}, started_ms + 200});
    // Must come before the folder is handed out, since the tests read and edit finished files. It
    // is an EXPECT because ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(recorder.stop());
    return root / name;
}

// Reads the file and writes it again with the text at its end. Rows handed in need their own line
// breaks, unless a test wants a cut line.
void append(const fs::path& file, std::string_view text) { hvx_test::write_text(file, hvx_test::read_text(file) + std::string(text)); }

// Keeps the list's order, so a comparison checks sorting as well as content.
std::vector<fs::path> folders(const std::vector<RecordingSummary>& list) {
    std::vector<fs::path> out;
    for (const auto& s : list) out.push_back(s.folder.filename());
    return out;
}

TEST(RecordingsLibrary, ListsNewestFirstAndSameStartByFolder) {
    hvx_test::TempDir dir;
    const fs::path root = dir / "recordings";
    record(root, "first", 1000);
    record(root, "third", 3000);
    record(root, "second", 2000);
    // Written last but with the same start as second, so its place ahead of second comes from the
    // folder name and not from the order of creation.
    record(root, "b", 2000);
    const auto list = sorted_recordings(root);
    EXPECT_EQ(folders(list), (std::vector<fs::path>{"third", "b", "second", "first"}));
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].manifest.started_ms, 3000);
    EXPECT_EQ(list[0].manifest.items.at(0).name, "Tank level");
    // The size is that of the two data files; recording.json is not counted.
    EXPECT_EQ(list[0].bytes, fs::file_size(root / "third" / "values.csv") + fs::file_size(root / "third" / "trace.pcapng"));
}

TEST(RecordingsLibrary, LeavesOutWhatIsNoRecording) {
    hvx_test::TempDir dir;
    const fs::path root = dir / "recordings";
    const fs::path good = record(root, "good");
    fs::create_directories(root / "values only");
    hvx_test::write_text(root / "values only" / "values.csv", values_file_start());
    const fs::path v2 = record(root, "version 2");
    auto manifest = *parse_manifest(hvx_test::read_text(v2 / "recording.json"));
    manifest.version = 2;
    // A well-formed manifest whose version alone is unsupported, as opposed to the broken JSON
    // below.
    hvx_test::write_text(v2 / "recording.json", manifest_json(manifest));
    const fs::path broken = record(root, "broken json");
    hvx_test::write_text(broken / "recording.json", "{\"version\": 1,");
    hvx_test::write_text(root / "notes.txt", "a plain file");
    // Points to a valid recording. If links were followed, the good one would be listed twice.
    fs::create_directory_symlink(good, root / "link to good");

    // Created after the recordings are made, at debug level, so that the skipped folders' messages
    // are caught.
    hvx_test::LogCapture logs("debug");
    EXPECT_EQ(folders(sorted_recordings(root)), (std::vector<fs::path>{"good"}));
    const auto events = logs.matching("not a recording");
    // Three folders are reported: the one without a manifest, the one with version 2 and the one
    // with broken JSON. The plain file and the link are passed over without such a message.
    ASSERT_EQ(events.size(), 3u) << logs.all();
    EXPECT_EQ(logs.matching((root / "values only" / "recording.json").string()).size(), 1u) << logs.all();

    // A recordings folder that does not exist gives an empty list, the same as an empty folder.
    EXPECT_TRUE(sorted_recordings(dir / "missing").empty());
    fs::create_directories(dir / "empty");
    EXPECT_TRUE(sorted_recordings(dir / "empty").empty());
}

TEST(RecordingsLibrary, SizeCountsTheDataFilesThatAreThere) {
    hvx_test::TempDir dir;
    const fs::path folder = record(dir / "r", "run");
    const auto values = fs::file_size(folder / "values.csv");
    fs::remove(folder / "trace.pcapng");
    // A summary needs just the manifest. A missing data file counts as 0 bytes, so the size
    // shrinks to that of values.csv and then to 0, and only the missing manifest is an error.
    ASSERT_TRUE(read_summary(folder));
    EXPECT_EQ(read_summary(folder)->bytes, values);
    fs::remove(folder / "values.csv");
    EXPECT_EQ(read_summary(folder)->bytes, 0u);
    fs::remove(folder / "recording.json");
    const auto missing = read_summary(folder);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().text(), (folder / "recording.json").string() + ": No such file or directory");
}

TEST(LoadRecording, ReadsBackWhatTheRecorderWrote) {
    hvx_test::TempDir dir;
    const fs::path folder = record(dir / "r", "run");
    const auto loaded = load_recording(folder);
    ASSERT_TRUE(loaded) << loaded.error().text();
    EXPECT_TRUE(loaded->warnings.empty()) << loaded->warnings.at(0);
    EXPECT_EQ(loaded->warning_count, 0u);
    EXPECT_EQ(loaded->value_rows, 2u);
    ASSERT_EQ(loaded->series.size(), 1u);
    const auto& s = loaded->series[0];
    EXPECT_EQ(s.node, "nsu=urn:plant;s=Tank.Level");
    EXPECT_EQ(s.name, "Tank level");
    EXPECT_EQ(s.unit, "m");
    EXPECT_TRUE(s.numeric);
    // Three values were offered and two points come out: 1.5 from the manifest, placed at the
    // start time, and 1.75 at its own time.
    EXPECT_EQ(s.points, (std::vector<ChartPoint>{{1'700'000'000'000, 1.5}, {1'700'000'000'100, 1.75}}))
        << "the first value at the start, then the Good change; the Bad one adds no point";
    EXPECT_EQ(s.last_status, 0x80340000u);
    // The text of the Bad change, written without decimals. Last text and status follow the last
    // row whatever its status.
    EXPECT_EQ(s.last_text, "2");
    EXPECT_EQ(s.rows, 2u);

    const auto sent = sample_chunks();
    ASSERT_EQ(loaded->chunks.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const auto& c = loaded->chunks[i];
        EXPECT_EQ(c.bytes, sent[i].bytes) << i;
        EXPECT_EQ(c.direction, sent[i].direction) << i;
        EXPECT_EQ(c.sequence_number, sent[i].sequence_number) << i;
        EXPECT_EQ(c.request_id, sent[i].request_id) << i;
        EXPECT_EQ(c.token_id, sent[i].token_id) << i;
        EXPECT_EQ(c.wall, sent[i].wall) << i;
        EXPECT_FALSE(c.redacted) << i;
    }
    // Loaded monotonic times have no fixed origin, so the difference is compared: the chunks are
    // stamped from second 1 to second 5.
    EXPECT_EQ(loaded->chunks[5].monotonic - loaded->chunks[0].monotonic, std::chrono::seconds(4));
}

// Reads four bytes, lowest first, independent of the machine's byte order. The inner cast matters:
// where char is signed, a byte such as 0xFF would otherwise widen with ones and spoil the upper
// bits. The caller makes sure that at + 4 lies within the text.
std::uint32_t le32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v |= std::uint32_t(std::uint8_t(bytes[at + i])) << (8 * i);
    return v;
}

// Where each block of a capture starts.
std::vector<std::size_t> block_starts(const std::string& bytes) {
    std::vector<std::size_t> out;
    // A pcapng block stores its total length 4 bytes after its start, so adding it leads to the
    // next block. This needs an undamaged capture, since a length of 0 would never move on.
    for (std::size_t at = 0; at < bytes.size(); at += le32(bytes, at + 4)) out.push_back(at);
    return out;
}

// Where the capture's last block starts.
std::size_t last_block_at(const fs::path& capture) { return block_starts(hvx_test::read_text(capture)).back(); }

// The capture's header blocks and first packet, a packet of 20 bytes, then the second packet.
void short_second_packet(const fs::path& folder) {
    const std::string bytes = hvx_test::read_text(folder / "trace.pcapng");
    const auto at = block_starts(bytes);  // section header, interface, then the packets
    // 20 bytes, fewer than the 24-byte header a packet must start with. The block itself is
    // well-formed, so the reader can step over it to the next one.
    const auto data = hvx_core::pcapng::enhanced_packet_block(0, 1'700'000'001'500'000, std::vector<std::uint8_t>(20, 1), 20);
    // Entry 3 is the second packet, entry 4 the third. The short packet goes in between the first
    // two and the rest is dropped, so two readable chunks remain around the one that is skipped.
    hvx_test::write_text(folder / "trace.pcapng", bytes.substr(0, at[3]) + std::string(data.begin(), data.end()) +
                                                      bytes.substr(at[3], at[4] - at[3]));
}

// Ends in a line break and names a node the manifest doesn't have. Placed after a bad row, it
// shows that reading went on.
const std::string good_row = "2023-11-14T22:13:20.300Z,ns=1;s=New,7,Good,,\n";
const std::string no_node_row = "2023-11-14T22:13:20.300Z,,1,Good,,\n";

TEST(LoadRecording, DamageGivesWarningsAndTheRestIsRead) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table can't capture. The rows and
        // helpers they use therefore live at namespace scope.
        void (*damage)(const fs::path& folder);
        std::vector<std::string> warnings;
        std::uint64_t rows;
        std::size_t chunks;
        // Warnings that are counted but whose text is not kept.
        std::uint64_t unstored_warnings = 0;
    };
    const auto empty_at = [&](int line) { return "values.csv: line " + std::to_string(line) + ": `node`: empty"; };
    const Case cases[] = {
        {"data files missing", [](const fs::path& f) { fs::remove(f / "values.csv"), fs::remove(f / "trace.pcapng"); },
         {"values.csv is missing", "trace.pcapng is missing"}, 0, 0},
        {"capture cut inside its last block",
         [](const fs::path& f) { fs::resize_file(f / "trace.pcapng", fs::file_size(f / "trace.pcapng") - 10); },
         {"trace.pcapng ends inside a block at byte {cut}: the recording was cut off"}, 2, 5},
        {"wrong header, then rows",
         [](const fs::path& f) {
             // Replaces the header and keeps its line break, so later line numbers are unchanged.
             // The loader warns and reads the rows in the usual column order, where read_values
             // refuses such a text.
             auto text = hvx_test::read_text(f / "values.csv");
             hvx_test::write_text(f / "values.csv", "time,node,value" + text.substr(text.find('\n')));
         },
         {"values.csv: line 1: the header is not `time,node,value,status,source_timestamp,server_timestamp`"}, 2, 6},
        {"header behind a byte-order mark",
         [](const fs::path& f) { hvx_test::write_text(f / "values.csv", "\xEF\xBB\xBF" + hvx_test::read_text(f / "values.csv")); },
         {}, 2, 6},
        {"bad rows between good ones",
         [](const fs::path& f) {
             append(f / "values.csv", no_node_row + good_row + "x,ns=1;s=New,1,Good,,\n" +
                                          "2023-11-14T22:13:20.300Z,ns=1;s=New,1,Fine,,\n" + "a,b\n");
         },
         {"values.csv: line 4: `node`: empty", "values.csv: line 6: `time`: not an ISO 8601 UTC timestamp",
          "values.csv: line 7: `status`: not a status name or 0x code",
          "values.csv: line 8: 2 fields instead of 6"},
         3, 6},
        // A time the writer could not write is left empty; such a row has no time to be charted at.
        {"a row without its time",
         [](const fs::path& f) { append(f / "values.csv", ",ns=1;s=New,1,Good,2023-11-14T22:13:20.300Z,\n" + good_row); },
         {"values.csv: line 4: `time`: empty"}, 3, 6},
        {"seven bad rows keep five texts",
         [](const fs::path& f) {
             std::string rows;
             for (int i = 0; i < 7; ++i) rows += no_node_row;
             append(f / "values.csv", rows + good_row);
         },
         {empty_at(4), empty_at(5), empty_at(6), empty_at(7), empty_at(8)}, 3, 6, 2},
        {"ill-formed UTF-8 in a value",
         [](const fs::path& f) { append(f / "values.csv", "2023-11-14T22:13:20.300Z,ns=1;s=Text,caf\xC3,Good,,\n" + good_row); },
         {}, 4, 6},
        {"a line cut by a kill", [](const fs::path& f) { append(f / "values.csv", good_row + "2023-11-14T22:1"); },
         {"values.csv: line 5: the file ends inside this line; it was cut off there and the lines before it are read"}, 3, 6},
        {"a file ending inside a quoted field",
         [](const fs::path& f) { append(f / "values.csv", good_row + "2023-11-14T22:13:20.300Z,ns=1;s=New,\"open\nstill open"); },
         {"values.csv: line 5: the file ends inside a quoted field"}, 3, 6},
        {"capture of another link type",
         [](const fs::path& f) {
             auto bytes = hvx_test::read_text(f / "trace.pcapng");
             // The first block starts at 0, so its length is also where the interface block
             // begins. That block's link type is the 16-bit number 8 bytes in, after type and
             // length, lowest byte first. Without the expected link type no packet is read, but
             // the values still are.
             const std::size_t interface_at = le32(bytes, 4);
             bytes[interface_at + 8] = 1;
             bytes[interface_at + 9] = 0;
             hvx_test::write_text(f / "trace.pcapng", bytes);
         },
         {"trace.pcapng: the interface has link type 1, not 147"}, 2, 0},
        {"a packet too short for its header", short_second_packet,
         {"trace.pcapng: a packet is skipped: 20 bytes are fewer than the 24-byte header"}, 2, 2},
        {"a packet of another header version",
         [](const fs::path& f) {
             auto bytes = hvx_test::read_text(f / "trace.pcapng");
             // An enhanced packet block has 28 bytes before its data: type, length, interface, two
             // time words and two sizes. Byte 28 is thus the first of the packet's own header,
             // which holds the version. One packet is skipped and five remain.
             bytes[block_starts(bytes)[3] + 28] = 2;
             hvx_test::write_text(f / "trace.pcapng", bytes);
         },
         {"trace.pcapng: a packet is skipped: header version 2 is not supported (this reader reads version 1)"}, 2, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hvx_test::TempDir dir;
        const fs::path folder = record(dir / "r", "run");
        // Measured before the damage, because one case removes the capture altogether.
        const std::size_t last_at = last_block_at(folder / "trace.pcapng");
        c.damage(folder);
        const auto loaded = load_recording(folder);
        ASSERT_TRUE(loaded) << loaded.error().text();
        // A copy, since the table is const and the place of the cut is known only now. The
        // placeholder is five characters long and becomes the byte at which the last block starts.
        auto expected = c.warnings;
        for (auto& w : expected)
            if (const auto at = w.find("{cut}"); at != std::string::npos) w.replace(at, 5, std::to_string(last_at));
        EXPECT_EQ(loaded->warnings, expected);
        // Counts stored and unstored warnings together, so a reader can tell how many rows were
        // bad even when some texts were dropped.
        EXPECT_EQ(loaded->warning_count, expected.size() + c.unstored_warnings);
        EXPECT_EQ(loaded->value_rows, c.rows);
        EXPECT_EQ(loaded->chunks.size(), c.chunks);
    }
}

TEST(LoadRecording, IllFormedTextIsReadWithReplacementCharacters) {
    hvx_test::TempDir dir;
    const fs::path folder = record(dir / "r", "run");
    append(folder / "values.csv", "2023-11-14T22:13:20.300Z,ns=1;s=Text,caf\xC3,Good,,\n");
    const auto loaded = load_recording(folder);
    ASSERT_TRUE(loaded) << loaded.error().text();
    // The manifest's item comes first, then nodes found only in values.csv, in the order they
    // appear.
    ASSERT_EQ(loaded->series.size(), 2u);
    EXPECT_EQ(loaded->series[1].node, "ns=1;s=Text");
    EXPECT_EQ(loaded->series[1].last_text, "caf\xEF\xBF\xBD");
    // Its last value is no number, so the series can't be charted as one.
    EXPECT_FALSE(loaded->series[1].numeric);
}

// values.csv is read in blocks: records that span lines, characters of several bytes and a cut
// character fall on block edges, and line numbers still count from the file's start.
TEST(LoadRecording, AFileOfManyBlocksReadsLikeASmallOne) {
    hvx_test::TempDir dir;
    const fs::path folder = record(dir / "r", "run");
    const std::string before = hvx_test::read_text(folder / "values.csv");
    // Counted from the file instead of assumed, as the expected line number below builds on it.
    const auto lines_before = std::size_t(std::count(before.begin(), before.end(), '\n'));
    std::string rows;
    constexpr std::size_t count = 3'000;  // about 170 KB: ten blocks and more
    for (std::size_t i = 0; i < count; ++i)
        rows += "2023-11-14T22:13:20.300Z,ns=1;s=Text,\"\u00e9t\u00e9 " + std::to_string(i) + "\nsuite\",Good,,\n";
    // The stray byte is followed by a comma and not by the rest of its character. It must become
    // one replacement character and leave the comma as a separator.
    rows += "2023-11-14T22:13:20.300Z,ns=1;s=Cut,caf\xC3,Good,,\n";
    rows += no_node_row;
    append(folder / "values.csv", rows);
    const auto loaded = load_recording(folder);
    ASSERT_TRUE(loaded) << loaded.error().text();
    ASSERT_EQ(loaded->series.size(), 3u);
    EXPECT_EQ(loaded->series[1].rows, count);
    EXPECT_EQ(loaded->series[1].last_text, "\u00e9t\u00e9 " + std::to_string(count - 1) + "\nsuite");
    EXPECT_EQ(loaded->series[2].last_text, "caf\uFFFD");
    EXPECT_EQ(loaded->value_rows, 2 + count + 1);
    EXPECT_EQ(loaded->warnings, (std::vector<std::string>{"values.csv: line " + std::to_string(lines_before + 2 * count + 2) +
                                                          ": `node`: empty"}));
}

TEST(LoadRecording, FilesPastTheLimitAreReadUpToIt) {
    hvx_test::TempDir dir;
    const fs::path folder = record(dir / "r", "run");
    const std::size_t values_size = fs::file_size(folder / "values.csv");
    // The limit falls inside the capture's last block and inside the last row of values.csv.
    const std::size_t limit = std::max(last_block_at(folder / "trace.pcapng") + 8, values_size - 5);
    // Makes sure the capture is longer than the limit too, as the warnings expected below require.
    ASSERT_LT(limit, fs::file_size(folder / "trace.pcapng"));
    std::string rows;
    while (values_size + rows.size() <= limit) rows += good_row;
    // Brings values.csv past the limit with rows that are valid, so the warnings about this file
    // stem from the limit.
    append(folder / "values.csv", rows);
    const auto loaded = load_recording(folder, LoadLimits{limit});
    ASSERT_TRUE(loaded) << loaded.error().text();
    const std::string cap = "is larger than the " + std::to_string(limit) + " bytes a recording may hold; only its first " +
                            std::to_string(limit) + " bytes are read";
    // At least three, because the block cut by the limit may add one of its own. The order is
    // fixed: values.csv with its limit and its cut line, then the capture.
    ASSERT_GE(loaded->warnings.size(), 3u);
    EXPECT_EQ(loaded->warnings[0], "values.csv " + cap);
    EXPECT_TRUE(loaded->warnings[1].starts_with("values.csv: line ")) << loaded->warnings[1];
    EXPECT_EQ(loaded->warnings[2], "trace.pcapng " + cap);
    EXPECT_EQ(loaded->chunks.size(), sample_chunks().size() - 1) << "the chunks before the limit are kept";
    EXPECT_GE(loaded->value_rows, 2u);
}

TEST(LoadRecording, UnusableManifestOrUnreadableFileFails) {
    hvx_test::TempDir dir;
    const fs::path folder = record(dir / "r", "run");
    fs::remove(folder / "values.csv");
    // A directory under the file's name exists but can't be read. That fails the load, whereas a
    // missing values.csv is just a warning.
    fs::create_directory(folder / "values.csv");
    const auto unreadable = load_recording(folder);
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().text(), (folder / "values.csv").string() + ": Is a directory");
    // The directory is still in place, yet the error is now about the manifest, so a bad manifest
    // is reported ahead of the data files.
    hvx_test::write_text(folder / "recording.json", "[]");
    const auto wrong = load_recording(folder);
    ASSERT_FALSE(wrong);
    EXPECT_TRUE(wrong.error().text().starts_with((folder / "recording.json").string() + ": ")) << wrong.error().text();
}

TEST(LoadRecording, ChartPointsFollowTypesStatusesAndTimestamps) {
    hvx_test::TempDir dir;
    const fs::path folder = record(dir / "r", "run");
    append(folder / "values.csv",
           "2023-11-14T22:13:21.000Z,ns=1;s=Free,1,Good,,\n"
           "2023-11-14T22:13:22.000Z,ns=1;s=Free,2,Good,2023-11-14T22:13:22.500Z,\n"
           "2023-11-14T22:13:23.000Z,ns=1;s=Free,abc,Good,,\n"
           "2023-11-14T22:13:24.000Z,ns=1;s=Sure,4,Uncertain,2023-11-14T22:13:24.100Z,2023-11-14T22:13:24.200Z\n"
           "2023-11-14T22:13:25.000Z,ns=1;s=Sure,5,Bad_NodeIdUnknown,,\n");
    const auto loaded = load_recording(folder);
    ASSERT_TRUE(loaded) << loaded.error().text();
    ASSERT_EQ(loaded->series.size(), 3u);
    const auto& free = loaded->series[1];
    EXPECT_FALSE(free.numeric) << "the last value decides";
    // The first row has no timestamps and uses its own time, 1 s after the start. The second uses
    // its source timestamp, 2.5 s after the start, and not its row time of 2 s. The text abc adds
    // no point.
    EXPECT_EQ(free.points, (std::vector<ChartPoint>{{1'700'000'001'000, 1}, {1'700'000'002'500, 2}}));
    // The manifest doesn't know this node, so the node id serves as the name.
    EXPECT_EQ(free.name, "ns=1;s=Free");
    const auto& sure = loaded->series[2];
    // With both timestamps given, the server's at 4.2 s wins over the source's at 4.1 s. An
    // Uncertain value is charted, a Bad one is not.
    EXPECT_EQ(sure.points, (std::vector<ChartPoint>{{1'700'000'004'200, 4}})) << "the server time stamp; Bad adds none";
    EXPECT_EQ(sure.last_text, "5");
    EXPECT_EQ(sure.last_status, 0x80340000u);
    EXPECT_EQ(sure.rows, 2u);
}

// A recording may come from another machine, with times no clock of this one reaches.
TEST(LoadRecording, APacketTimeFarFromTheFirstKeepsThePreviousOne) {
    hvx_test::TempDir dir;
    const fs::path folder = record(dir / "r", "run");
    auto bytes = hvx_test::read_text(folder / "trace.pcapng");
    const auto at = block_starts(bytes);  // section header, interface, then the six packets
    const auto time_us = [&](std::size_t block) {
        // The block keeps its time as two 32-bit words, the high one first, each with its lowest
        // byte first. The lambda refers to bytes, so it sees the change made below.
        return std::uint64_t(le32(bytes, block + 12)) << 32 | le32(bytes, block + 16);
    };
    const std::size_t far = at[4];  // the third packet: its time's high word about 2^62 us on
    // Writes the high word lowest byte first, as 00 00 FF 7F. The time becomes huge but stays
    // below 2^63, so it still fits a signed 64-bit number.
    for (std::size_t i = 0; i < 4; ++i) bytes[far + 12 + i] = char(0x7FFF0000u >> (8 * i) & 0xFF);
    hvx_test::write_text(folder / "trace.pcapng", bytes);
    // Whole seconds from the first packet, entry 2, to the changed one, computed from the bytes so
    // that the expected text matches exactly.
    const std::uint64_t seconds_on = (time_us(far) - time_us(at[2])) / 1'000'000;

    const auto loaded = load_recording(folder);
    ASSERT_TRUE(loaded) << loaded.error().text();
    EXPECT_EQ(loaded->warnings, (std::vector<std::string>{fmt::format(
                                    "trace.pcapng: a packet's time lies {} s after the first packet's, more than a "
                                    "recording can span; it keeps the previous packet's time",
                                    seconds_on)}));
    ASSERT_EQ(loaded->chunks.size(), 6u);
    const auto& c = loaded->chunks;
    // The changed packet takes over both clocks of the one before it, so the chunks stay in time
    // order.
    EXPECT_EQ(c[2].wall, c[1].wall);
    EXPECT_EQ(c[2].monotonic, c[1].monotonic);
    EXPECT_EQ(c[2].bytes, sample_chunks()[2].bytes) << "the packet itself is read";
    EXPECT_EQ(c[3].wall, sample_chunks()[3].wall) << "the next packet has its own time again";
    // From second 1 to second 3: the faulty time did not shift the packets after it.
    EXPECT_EQ(c[3].monotonic - c[0].monotonic, std::chrono::seconds(2));
}

// recording.json's times are the file's word too: a start and an end as far apart as numbers go.
TEST(LoadRecording, ManifestTimesAsFarApartAsNumbersGo) {
    hvx_test::TempDir dir;
    const fs::path folder = record(dir / "r", "run");
    auto manifest = *parse_manifest(hvx_test::read_text(folder / "recording.json"));
    // The span between these two does not fit in 64 bits, so subtracting one from the other
    // directly would overflow.
    manifest.started_ms = std::numeric_limits<std::int64_t>::min();
    manifest.ended_ms = std::numeric_limits<std::int64_t>::max();
    hvx_test::write_text(folder / "recording.json", manifest_json(manifest));

    const auto loaded = load_recording(folder);
    ASSERT_TRUE(loaded) << loaded.error().text();
    EXPECT_EQ(loaded->warnings, (std::vector<std::string>{fmt::format(
                                    "recording.json: the start time {} is not a date from 1601 to 9999; the first "
                                    "values are not charted",
                                    manifest.started_ms)}));
    ASSERT_EQ(loaded->series.size(), 1u);
    // The first value would be placed at the start time, which is no usable date here, so 1.5 is
    // left out and 1.75 remains.
    EXPECT_EQ(loaded->series[0].points, (std::vector<ChartPoint>{{1'700'000'000'100, 1.75}}))
        << "only the times values.csv gives, which are dates";
    // The length stops at the largest number instead of wrapping to a negative one.
    EXPECT_EQ(run_length_ms(loaded->summary.manifest), std::numeric_limits<std::int64_t>::max());
    manifest.started_ms = 5'000;
    // The opposite extreme: the smallest number minus 5'000 would overflow downwards, and the
    // result has to be 0.
    manifest.ended_ms = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(run_length_ms(manifest), 0) << "an end before the start is no time";
    manifest.ended_ms.reset();
    // Without an end there is no length at all, which is kept distinct from a length of 0.
    EXPECT_EQ(run_length_ms(manifest), std::nullopt);
}

}  // namespace
