// The recording's values.csv and recording.json: written, read back byte for byte, refused with
// their texts, a values file cut off by a kill, a manifest save killed before its rename.
#include <opc_engine/recording/manifest.hpp>
#include <opc_engine/recording/values_file.hpp>
#include <opc_engine_testing/folder_listing.hpp>

#include <opc_core/recording/writer.hpp>

#include <hvx_test/stopped_writer.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using namespace opc_engine;
using namespace opc_engine::recording;
using opc_core::recording::writer::ValuesRow;
using opc_engine_testing::names_in;

// Pins the text formats of a recording's two text files and how strictly they are read. For
// values.csv, rows pass through the row writer and read_values and back to text, and damaged texts
// must give exact errors or warnings with line numbers. For recording.json, manifest_json and
// parse_manifest are checked against literal texts, and write_manifest against the file system:
// permissions, leftovers and a save stopped half way. The sample builders return fresh values, so
// a test may change its copy freely. Times are in Unix milliseconds, source and server timestamps
// in 100 ns ticks since 1601.
constexpr std::int64_t tick_2024 = 133'537'680'000'000'000;  // 2024-03-01T12:00:00Z

std::vector<ValuesRow> sample_rows() {
    return {
        {1'708'905'600'123, "i=2258", "2024-02-26T00:00:00.000Z", 0, tick_2024, tick_2024 + 10'000},
        {1'708'905'600'200, "nsu=urn:plant;s=Pump,1", "[1, 2]", 0x80340000, std::nullopt, tick_2024},
        {1'708'905'600'300, "ns=7;s=Tag", "say \"hi\"", 0x00000400, std::nullopt, std::nullopt},
        {1'708'905'600'400, "ns=2;s==SUM(A1)", "-12.5", 0, std::nullopt, std::nullopt},
        {1'708'905'600'500, "ns=2;s=Multi", "line\nbreak", 0, std::nullopt, std::nullopt},
        {1'708'905'600'600, "ns=2;s=Empty", "", 0x40000000, std::nullopt, std::nullopt},
    };
}

// Header plus rows, as a recording's file would hold them. The tests also run it on rows that were
// read back, to show that nothing was lost in between.
std::string values_text(const std::vector<ValuesRow>& rows) {
    std::string out = values_file_start();
    for (const auto& r : rows) opc_core::recording::writer::write_values_row(r, out);
    return out;
}

TEST(ValuesFile, WrittenFileReadsBackByteForByte) {
    hvx_test::TempDir dir;
    const std::string text = values_text(sample_rows());
    // The second timestamp of the first row is 10'000 ticks later than the first one, which is 1
    // ms and shows as .001Z. Missing timestamps become empty fields, so a row keeps its six
    // fields.
    EXPECT_EQ(text,
              "time,node,value,status,source_timestamp,server_timestamp\n"
              "2024-02-26T00:00:00.123Z,i=2258,2024-02-26T00:00:00.000Z,Good,2024-03-01T12:00:00.000Z,2024-03-01T12:00:00.001Z\n"
              "2024-02-26T00:00:00.200Z,\"nsu=urn:plant;s=Pump,1\",\"[1, 2]\",Bad_NodeIdUnknown,,2024-03-01T12:00:00.000Z\n"
              "2024-02-26T00:00:00.300Z,ns=7;s=Tag,\"say \"\"hi\"\"\",0x00000400,,\n"
              "2024-02-26T00:00:00.400Z,ns=2;s==SUM(A1),-12.5,Good,,\n"
              "2024-02-26T00:00:00.500Z,ns=2;s=Multi,\"line\nbreak\",Good,,\n"
              "2024-02-26T00:00:00.600Z,ns=2;s=Empty,,Uncertain,,\n");
    hvx_test::write_text(dir / values_file, text);
    const auto read = read_values(hvx_test::read_text(dir / values_file));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->rows, sample_rows());
    EXPECT_FALSE(read->warning);
    // Equal rows alone would not show that the writer picks the same quoting and status names
    // again; equal text does.
    EXPECT_EQ(values_text(read->rows), text);

    const auto empty = read_values(values_file_start());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->rows.empty()) << "a recording without data changes holds the header only";
}

TEST(ValuesFile, UnwritableTimeStaysEmpty) {
    // The largest 64-bit count of milliseconds lies far beyond any date the format can express.
    // The row is still written, with an empty time, so its value and status are not lost.
    const std::vector<ValuesRow> rows = {{std::numeric_limits<std::int64_t>::max(), "i=1", "1", 0, std::nullopt, std::nullopt}};
    const std::string text = values_text(rows);
    EXPECT_EQ(text, values_file_start() + ",i=1,1,Good,,\n");
    const auto read = read_values(text);
    ASSERT_TRUE(read) << read.error();
    // Compares texts and not rows: what matters is that an empty time stays empty when written
    // again, whatever number stands for it in memory.
    EXPECT_EQ(values_text(read->rows), text);
}

// In contrast to a cut-off end, a malformed complete line fails the whole read, and the error
// names the line and, where one is to blame, the field.
TEST(ValuesFile, RefusedLines) {
    const std::string head = values_file_start();
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"", "line 1: the header is not `time,node,value,status,source_timestamp,server_timestamp`"},
        {"time,node,value\n", "line 1: the header is not `time,node,value,status,source_timestamp,server_timestamp`"},
        {head + "2024-02-26T00:00:00.000Z,i=1,1,Good,\n", "line 2: 5 fields instead of 6"},
        {head + "2024-02-26T00:00:00.000Z,i=1,\"a\nb\",Good,,\nx,i=1,1,Good,,\n",
         "line 4: `time`: not an ISO 8601 UTC timestamp"},
        {head + "2024-02-26T00:00:00.000Z,i=1,1,Fine,,\n",
         "line 2: `status`: not a status name or 0x code"},
        {head + "2024-02-26T00:00:00.000Z,i=1,1,Good,2024-02-30T00:00:00Z,\n",
         "line 2: `source_timestamp`: not an ISO 8601 UTC timestamp"},
        {head + "2024-02-26T00:00:00.000Z,i=1,1,Good,,yesterday\n",
         "line 2: `server_timestamp`: not an ISO 8601 UTC timestamp"},
    };
    for (const auto& c : cases) {
        const auto read = read_values(c.text);
        ASSERT_FALSE(read) << c.text;
        EXPECT_EQ(read.error(), c.error) << c.text;
    }
}

// A kill can stop the recorder's buffered writes anywhere, inside a character or a quoted field.
TEST(ValuesFile, ACutOffLastLineIsLeftOutWithAWarning) {
    // The complete last line, ended by its line break. The tails below are pieces of it, and the
    // last check of this test reads it whole.
    const std::string whole = values_text(sample_rows()) + "2024-02-26T00:00:01.000Z,ns=2;s=Pump,\"Pump\xC3\xA9 running\",Good,,\n";
    struct Case {
        std::string tail;  // what stays of the last line
        std::size_t rows;
        const char* warning;
    };
    // The first tail stops between the two bytes of one character within quotes, the second inside
    // the node field. The third has all six fields and lacks just the line break: without it a
    // reader can't tell a finished line from a shortened one, so the line is dropped as well.
    const Case cases[] = {
        {"2024-02-26T00:00:01.000Z,ns=2;s=Pump,\"Pump\xC3", 6,
         "line 9: the file ends inside a quoted field"},
        {"2024-02-26T00:00:01.000Z,ns=2;s=Pu", 6,
         "line 9: the file ends inside this line; it was cut off there and the lines before it are read"},
        {"2024-02-26T00:00:01.000Z,ns=2;s=Pump,\"Pump\xC3\xA9 running\",Good,,", 6,
         "line 9: the file ends inside this line; it was cut off there and the lines before it are read"},
    };
    const std::string before = values_text(sample_rows());
    for (const auto& c : cases) {
        const auto read = read_values(before + c.tail);
        // The read has to succeed, with the loss reported in warning and not as an error. The six
        // rows before the cut survive.
        ASSERT_TRUE(read) << c.tail << ": " << read.error();
        EXPECT_EQ(read->rows.size(), c.rows) << c.tail;
        EXPECT_EQ(read->warning, c.warning) << c.tail;
    }
    const auto full = read_values(whole);
    ASSERT_TRUE(full);
    // With its line break in place the same line is kept, so the tails were refused for their
    // ending and not for their content.
    EXPECT_EQ(full->rows.back().value, "Pump\xC3\xA9 running");
}

TEST(ValuesFile, BadBytesInsideTheFileAreReplacedNotFatal) {
    // 0xFF can't occur in UTF-8. It is replaced by U+FFFD and the row stays, with its other fields
    // untouched.
    const auto read = read_values(values_file_start() + "2024-02-26T00:00:00.000Z,i=1,\xFF,Good,,\n");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->rows[0].value, "\uFFFD");
}

// A recording still running: ended_ms, state and error keep their defaults, which appear in the
// JSON as null, recording and null. The name holds quotes to exercise escaping, and the second
// item lacks a type and a first value.
Manifest sample_manifest() {
    Manifest m;
    m.version = 1;
    m.name = "Line \"A\"";
    m.server = "conn-1";
    m.server_name = "Plant OPC";
    m.endpoint_url = "opc.tcp://plant:4840";
    m.policy = "Basic256Sha256";
    m.mode = "SignAndEncrypt";
    m.started_ms = 1'708'905'600'000;
    m.namespaces = {"http://opcfoundation.org/UA/", "urn:plant"};
    m.items = {
        {"i=2258", "CurrentTime", "DateTime", Initial{"2024-02-26T00:00:00.000Z", "Good"}, ""},
        {"nsu=urn:plant;s=Pump", "Pump", std::nullopt, std::nullopt, "rpm"},
    };
    m.values = 12;
    m.chunks = 40;
    m.messages = 38;
    m.dropped_values = 1;
    m.dropped_chunks = 2;
    return m;
}

TEST(Manifest, LayoutAndRoundTrip) {
    const Manifest m = sample_manifest();
    // The whole text is fixed: field order, two-space indentation, null for an unset optional
    // instead of a missing field, and no line break after the closing brace.
    EXPECT_EQ(manifest_json(m), R"({
  "version": 1,
  "name": "Line \"A\"",
  "server": "conn-1",
  "server_name": "Plant OPC",
  "endpoint_url": "opc.tcp://plant:4840",
  "policy": "Basic256Sha256",
  "mode": "SignAndEncrypt",
  "started_ms": 1708905600000,
  "ended_ms": null,
  "state": "recording",
  "error": null,
  "namespaces": [
    "http://opcfoundation.org/UA/",
    "urn:plant"
  ],
  "items": [
    {
      "node": "i=2258",
      "name": "CurrentTime",
      "data_type": "DateTime",
      "initial": {
        "value": "2024-02-26T00:00:00.000Z",
        "status": "Good"
      },
      "unit": ""
    },
    {
      "node": "nsu=urn:plant;s=Pump",
      "name": "Pump",
      "data_type": null,
      "initial": null,
      "unit": "rpm"
    }
  ],
  "values": 12,
  "chunks": 40,
  "messages": 38,
  "dropped_values": 1,
  "dropped_chunks": 2
})");
    // parse_manifest returns a result, and the comparison holds only if it succeeded and every
    // field matches.
    EXPECT_EQ(parse_manifest(manifest_json(m)), m);

    Manifest failed = m;
    failed.state = RecordingState::Failed;
    failed.ended_ms = 1'708'905'700'000;
    failed.error = "No space left on device";
    failed.namespaces.clear();
    failed.items.clear();
    // Empty lists stay on one line, unlike the filled ones above.
    EXPECT_NE(manifest_json(failed).find("\"namespaces\": [],\n  \"items\": [],"), std::string::npos);
    EXPECT_EQ(parse_manifest(manifest_json(failed)), failed);
}

TEST(Manifest, ReadingRules) {
    // Version 1 with everything else at its default, which is what a text that gives only the
    // version must produce. The version itself defaults to 0, so an empty object is refused for
    // its version.
    Manifest defaults;
    defaults.version = 1;
    struct Case {
        const char* text;
        hvx_core::Result<Manifest> want;
    };
    // Unknown fields are skipped at the top level, in an item and in its initial value alike, and
    // an item that gives just its node gets an empty name, no type and an empty unit.
    Manifest with_extra = defaults;
    with_extra.items = {{"i=1", "", std::nullopt, Initial{"1", ""}, ""}};
    // Columns count from 1 and point at the first character of what is wrong: for a repeated field
    // its second name, otherwise the offending value. In the duplicate version case the second
    // name's opening quote is character 16. A repeated field is refused even when its name is
    // unknown. 4294967296 is 2^32, one more than a u32 holds.
    const Case cases[] = {
        {"{}", std::unexpected("recording format version 0 is not supported (this reads version 1)")},
        {" \n\t{\"version\": 1}\r\n", defaults},
        {R"({"version": 2})", std::unexpected("recording format version 2 is not supported (this reads version 1)")},
        {R"({"extra": [1, {"x": 2}], "version": 1, "items": [{"node": "i=1", "more": true, "initial": {"value": "1", "x": null}}]})",
         with_extra},
        {R"({"version": 1, "version": 1})", std::unexpected("duplicate field `version` at line 1 column 16")},
        {R"({"version": 1, "extra": 1, "extra": 2})", std::unexpected("duplicate field `extra` at line 1 column 28")},
        {R"({"version": 1, "state": "paused"})",
         std::unexpected("unknown variant `paused`, expected one of `recording`, `complete`, `failed` at line 1 column 25")},
        {R"({"version": 1, "values": -1})", std::unexpected("invalid value: integer `-1`, expected u64 at line 1 column 26")},
        {R"({"version": 4294967296})", std::unexpected("invalid value: integer `4294967296`, expected u32 at line 1 column 13")},
        {R"({"version": "1"})", std::unexpected("invalid type: string \"1\", expected u32 at line 1 column 13")},
        {R"([1])", std::unexpected("invalid type: sequence, expected struct Manifest at line 1 column 1")},
        {R"({"version": 1, "items": [3]})", std::unexpected("invalid type: integer `3`, expected struct ManifestItem at line 1 column 26")},
        {R"({"version": 1, "items": [{"initial": "x"}]})",
         std::unexpected("invalid type: string \"x\", expected struct Initial at line 1 column 38")},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_manifest(c.text), c.want) << c.text;

    // Blank space after the closing brace is accepted, as the second case shows, but other text is
    // not. The x is character 16; the test fixes this position and leaves the wording open.
    const auto trailing = parse_manifest(R"({"version": 1} x)");
    ASSERT_FALSE(trailing);
    EXPECT_NE(trailing.error().find("line 1 column 16"), std::string::npos) << trailing.error();
    Manifest failed = defaults;
    failed.state = RecordingState::Failed;
    failed.error = "disk full";
    // A failed state does not require an end time: ended_ms just stays unset.
    EXPECT_EQ(parse_manifest(R"({"version": 1, "state": "failed", "error": "disk full"})"), failed);
}

TEST(Manifest, SavedInOneStepAndWholeThroughAKill) {
    hvx_test::TempDir dir;
    Manifest first = sample_manifest();
    ASSERT_TRUE(write_manifest(dir.path(), first));
    EXPECT_EQ(parse_manifest(hvx_test::read_text(dir / "recording.json")), first);
    // Owner-only whatever the umask.
    const mode_t mask = ::umask(0);
    ASSERT_TRUE(write_manifest(dir.path(), first));
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "recording.json").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    Manifest later = first;
    // Differs from the first manifest in its values and is far longer, so a file holding a part or
    // a mix of the two could not parse as equal to the first.
    later.values = 5000;
    later.items.resize(400, later.items.front());
    // Runs the save in a writer that halts when the new content is in the temporary file but the
    // rename has not happened. The result is discarded because this save is killed and never
    // returns one.
    hvx_test::WriterStoppedBeforeRename writer([&] { (void)write_manifest(dir.path(), later); });
    ASSERT_TRUE(writer.stopped()) << "the save never reached its rename";
    const auto names = names_in(dir.path());
    // The old manifest and one temporary file. The plain name is a prefix of the temporary one and
    // sorts before it, which makes names[1] the temporary file.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(names[1], "recording.json.tmp") << "the temporary file has a name of its own";
    EXPECT_TRUE(names[1].starts_with("recording.json.") && names[1].ends_with(".tmp")) << names[1];
    ASSERT_TRUE(writer.kill());
    EXPECT_EQ(parse_manifest(hvx_test::read_text(dir / "recording.json")), first) << "a reader opens the previous manifest";

    later.state = RecordingState::Complete;
    later.ended_ms = first.started_ms + 60'000;
    // The next save of the same folder removes what the killed one left behind, so such files do
    // not pile up.
    ASSERT_TRUE(write_manifest(dir.path(), later));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"recording.json"}) << "the killed save's leftover is gone";
    EXPECT_EQ(parse_manifest(hvx_test::read_text(dir / "recording.json")), later);

    EXPECT_FALSE(write_manifest(dir / "gone", first)) << "a folder that is not there is not made";
}

// A save that opened recording.json.tmp by its fixed name would follow the link and overwrite
// victim.txt. Writing to a file with its own name and renaming that one leaves the target alone
// and makes recording.json a regular file.
TEST(Manifest, ALinkPlantedUnderTheOldTemporaryNameIsNotWrittenThrough) {
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "victim.txt", "keep");
    fs::create_symlink(dir / "victim.txt", dir / "recording.json.tmp");
    ASSERT_TRUE(write_manifest(dir.path(), sample_manifest()));
    EXPECT_EQ(hvx_test::read_text(dir / "victim.txt"), "keep");
    EXPECT_FALSE(fs::is_symlink(dir / "recording.json"));
    EXPECT_EQ(parse_manifest(hvx_test::read_text(dir / "recording.json")), sample_manifest());
}

}  // namespace
