// The recording folder's formats without a writer: pcapng blocks byte for byte, the CSV text forms
// and lines, and the manifest as written and as read back.
#include <mqtt_engine/recording/manifest.hpp>
#include <mqtt_engine/recording/pcapng.hpp>
#include <mqtt_engine/recording/rows.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

namespace rec = mqtt_engine::recording;
using mqtt_engine::Manifest;
using mqtt_engine::ManifestState;

// Block lengths are worked out by hand so a layout change shows at once. The section header takes
// 24 fixed bytes, 16 for the 12-byte application name with its option header, 4 for the end option
// and 4 for the repeated length, which makes 48 (0x30). Each interface block is 16 fixed bytes, 4
// + 17 + 3 for the padded name, and the same 8 at the end, again 48. Three blocks of 48 give the
// 144 below.
TEST(RecordingPcapng, HeaderBlocksByteForByte) {
    const auto header = rec::pcapng::write_section_header("Halvex 0.2.0");
    ASSERT_EQ(header.size(), 144u);  // the first packet block starts at byte 144
    const auto expected = hvx_test::bytes(
        // Section Header Block: magic, version 1.0, section length -1, shb_userappl, end, length
        "0a0d0d0a 30000000 4d3c2b1a 0100 0000 ffffffff ffffffff"
        "0400 0c00 48616c76657820302e322e30 00000000 30000000"
        // Interface 0: link type 252, snap length 0, if_name "client → broker" (17 bytes, padded)
        "01000000 30000000 fc00 0000 00000000 0200 1100 636c69656e7420e286922062726f6b6572 000000 00000000 30000000"
        // Interface 1: "broker → client"
        "01000000 30000000 fc00 0000 00000000 0200 1100 62726f6b657220e2869220636c69656e74 000000 00000000 30000000");
    EXPECT_EQ(header, expected);
}

// The sum behind 60 (0x3c): 28 bytes of fixed fields, 14 of captured data padded to 16, 8 for the
// padded comment "#7", 4 for the end option and 4 for the repeated length. The captured length
// 0x0e is the 12-byte exported PDU header plus the 2-byte packet, without padding. Block fields
// are little-endian, while the PDU tags inside the data are big-endian.
TEST(RecordingPcapng, PingreqPacketBlockIsSixtyBytes) {
    // The time has different high and low halves, so swapped words would show: the high word 1 is
    // written before the low word 2. Interface 1 is the broker → client direction declared in the
    // section header.
    const auto block = rec::pcapng::write_packet(0x0000000100000002ULL, 1, hvx_test::bytes("c000"), rec::packet_comment(7, std::nullopt));
    EXPECT_EQ(block, hvx_test::bytes("06000000 3c000000 01000000 01000000 02000000 0e000000 0e000000"
                                     "000c0004 6d717474 00000000 c000 0000"  // exported PDU "mqtt", the packet, padding
                                     "0100 0200 2337 0000 00000000 3c000000"));
    // Without a comment there are no options at all.
    EXPECT_EQ(rec::pcapng::write_packet(0, 0, hvx_test::bytes("c000"), "").size(), 48u);
    // An option value is cut at 65535 bytes.
    rec::pcapng::Bytes buffer;
    // The option length field has 16 bits, so 65535 is the largest value it can state. The 70000
    // bytes are cut to that and padded by one byte to a multiple of four, which with the 4-byte
    // option header gives 4 + 65536.
    rec::pcapng::write_option(buffer, 1, std::vector<std::uint8_t>(70000, 'x'));
    EXPECT_EQ(buffer.size(), 4u + 65536u);
    // Bytes 2 and 3 hold the length without the padding: 0xFFFF, not 65536, which would wrap to 0
    // in this field.
    EXPECT_EQ(buffer[2], 0xFF);
    EXPECT_EQ(buffer[3], 0xFF);
}

TEST(RecordingText, NumbersClipsAndHex) {
    // Numbers are written as plain decimals without an exponent, however small or large, with no
    // ".0" on whole ones. The sign of negative zero is kept.
    EXPECT_EQ(rec::number_text(100.0), "100");
    EXPECT_EQ(rec::number_text(0.1), "0.1");
    EXPECT_EQ(rec::number_text(1e-7), "0.0000001");
    EXPECT_EQ(rec::number_text(-0.0), "-0");
    EXPECT_EQ(rec::number_text(1e21), "1000000000000000000000");

    // The limit is 1024 characters, and a text of exactly that length passes unchanged.
    const std::string full(1024, 'a');
    EXPECT_EQ(rec::clip_value_text(full), full);
    std::string over;
    for (int i = 0; i < 1025; ++i) over += "\u00e9";  // two bytes each: characters are counted, not bytes
    const std::string clipped = rec::clip_value_text(over);
    // A text over the limit keeps 1023 characters and gets an ellipsis as the 1024th. Here that is
    // 1023 times 2 bytes plus the 3 bytes of the ellipsis in UTF-8.
    EXPECT_EQ(clipped.size(), 1023u * 2 + 3);
    EXPECT_TRUE(clipped.ends_with("\u00e9\u2026"));

    EXPECT_EQ(rec::hex_text(hvx_test::bytes("00ff1a")), "0x00FF1A");
    // 600 bytes become "0x" and 1200 digits, 1202 characters. The clip keeps 1023 of them, the
    // prefix and 1021 digits, so the cut may fall in the middle of a byte.
    const std::string long_hex = rec::clip_value_text(rec::hex_text(std::vector<std::uint8_t>(600, 0xAB)));
    EXPECT_EQ(long_hex.substr(0, 4), "0xAB");
    EXPECT_EQ(long_hex.size(), 2u + 1021u + 3u);
    EXPECT_EQ(rec::time_text(1500), "1970-01-01T00:00:01.500Z");
    EXPECT_EQ(rec::packet_comment(12, std::string_view("a/b")), "#12 topic=a/b");
}

TEST(RecordingText, ValueAndEventLines) {
    std::string line;
    // The writers append to the string they are given, so two calls build two lines. A topic with
    // a comma is quoted, and the last cell is the source time, 5 ms after the epoch.
    rec::write_value_line({1500, "in", "plant,1/temp", "$.t", "21.5", 21.5, "json", 5}, line);
    // Missing optionals become empty cells, so the column count stays the same and the line ends
    // in a comma before the newline.
    rec::write_value_line({0, "initial", "raw", "", "0x00", std::nullopt, "bytes", std::nullopt}, line);
    EXPECT_EQ(line, "1970-01-01T00:00:01.500Z,in,\"plant,1/temp\",$.t,21.5,21.5,json,1970-01-01T00:00:00.005Z\n"
                    "1970-01-01T00:00:00.000Z,initial,raw,,0x00,,bytes,\n");
    // Without this the event lines would follow the value lines, because the writers do not clear
    // their target.
    line.clear();
    rec::write_event_line({2000, "seq gap", "spBv1.0/G/DDATA/n/d", "expected 12, got 14, lost 2", 9}, line);
    rec::write_event_line({2000, "connected", "", "CONNACK", std::nullopt}, line);
    EXPECT_EQ(line, "1970-01-01T00:00:02.000Z,seq gap,spBv1.0/G/DDATA/n/d,\"expected 12, got 14, lost 2\",9\n"
                    "1970-01-01T00:00:02.000Z,connected,,CONNACK,\n");
}

// Fields not set here keep their defaults, which the expected JSON then shows: no TLS, state
// "recording", null end time and error, zero counters. The quotes in the name make the writer
// escape them.
Manifest sample() {
    Manifest m;
    m.version = 1;
    m.name = "run \"a\"-2";
    m.conn = "c1";
    m.conn_name = "Plant";
    m.url = "mqtt://127.0.0.1:1883";
    m.mqtt_version = "5.0";
    m.keep_alive_s = 60;
    m.started_ms = 1700000000000;
    m.max_bytes = 1073741824;
    m.packets = 3;
    return m;
}

TEST(RecordingManifest, WrittenInKeyOrderAndReadBack) {
    const std::string text = mqtt_engine::manifest_json(sample());
    // The text is compared whole, so key order, two-space indent, and the absence of a final
    // newline are part of the format. Unset optionals are written as null, not left out.
    EXPECT_EQ(text, "{\n  \"version\": 1,\n  \"name\": \"run \\\"a\\\"-2\",\n  \"conn\": \"c1\",\n  \"conn_name\": \"Plant\",\n"
                    "  \"url\": \"mqtt://127.0.0.1:1883\",\n  \"mqtt_version\": \"5.0\",\n  \"tls\": false,\n  \"keep_alive_s\": 60,\n"
                    "  \"started_ms\": 1700000000000,\n  \"ended_ms\": null,\n  \"state\": \"recording\",\n  \"error\": null,\n"
                    "  \"limit_reached\": false,\n  \"max_bytes\": 1073741824,\n  \"packets\": 3,\n  \"values\": 0,\n"
                    "  \"events\": 0,\n  \"bytes\": 0,\n  \"dropped_packets\": 0\n}");
    EXPECT_EQ(mqtt_engine::read_manifest(text), sample());
    // The second round trip covers what the first leaves at null: an end time, an error text and a
    // state other than the default.
    Manifest done = sample();
    done.state = ManifestState::Failed;
    done.ended_ms = 5;
    done.error = "disk full";
    EXPECT_EQ(mqtt_engine::read_manifest(mqtt_engine::manifest_json(done)), done);
}

TEST(RecordingManifest, ReadingRules) {
    // Unknown keys are skipped with everything nested in them, null stands for an unset optional,
    // and missing keys keep their defaults, even the version.
    const auto lenient = mqtt_engine::read_manifest(R"({"name": "x", "extra": {"deep": [1, 2]}, "ended_ms": null})");
    ASSERT_TRUE(lenient) << lenient.error();
    EXPECT_EQ(lenient->state, ManifestState::Recording);  // missing state
    EXPECT_EQ(lenient->name, "x");
    struct Case {
        const char* text;
        const char* error;
    };
    // Line and column count from 1 and point at the start of the offending token. In the first
    // case the brace, the seven characters of "state" with its quotes, the colon and the space
    // take columns 1 to 10, so the value starts at 11. For a duplicate key the position is that of
    // the second key.
    for (const Case& c : {Case{"{\"state\": \"stopped\"}", "unknown variant `stopped`, expected one of `recording`, `complete`, `failed` at line 1 column 11"},
                          Case{"{\"name\": \"a\",\n \"name\": \"b\"}", "duplicate field `name` at line 2 column 2"},
                          Case{"[1]", "invalid type: sequence, expected struct Manifest at line 1 column 1"},
                          Case{"{\"packets\": -1}", "invalid type: integer `-1`, expected u64 at line 1 column 13"},
                          Case{"{\"tls\": \"yes\"}", "expected a boolean at line 1 column 9"}}) {
        const auto got = mqtt_engine::read_manifest(c.text);
        ASSERT_FALSE(got) << c.text;
        // Just the end is compared, so the reader may put its own words in front of the message.
        EXPECT_TRUE(got.error().ends_with(c.error)) << got.error();
    }
    // One complete object must be the whole text; anything but its end after the closing brace is
    // an error.
    EXPECT_FALSE(mqtt_engine::read_manifest("{} x"));
}

TEST(RecordingManifest, ReplacedWholeAndOwnerOnly) {
    hvx_test::TempDir dir;
    ASSERT_TRUE(rec::write_manifest(dir.path(), sample()));
    // The second write goes to a folder that already has a manifest, and its content must replace
    // the first completely.
    Manifest second = sample();
    second.packets = 99;
    ASSERT_TRUE(rec::write_manifest(dir.path(), second));
    EXPECT_EQ(mqtt_engine::read_manifest(hvx_test::read_text(dir / "recording.json")), second);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "recording.json").c_str(), &st), 0);
    // The mask drops the file type bits from the mode and leaves the permissions: read and write
    // for the owner, nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1u);  // no temporary file left behind
    // The writer does not create the recording folder; a missing one is reported as a failure.
    EXPECT_FALSE(rec::write_manifest(dir / "missing", sample()));
}

}  // namespace
