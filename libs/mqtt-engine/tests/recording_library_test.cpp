// The recordings library on whole and damaged recordings: listing, the manifest's errors, cut and
// foreign pcapng files, CSV rows that do not parse, topics from aliases and comments, event rows
// joined to packets by their number, sequence-gap notes and value series.
#include <mqtt_engine/recording/library.hpp>
#include <mqtt_engine/recording/pcapng.hpp>
#include <mqtt_engine/recording/rows.hpp>

#include <mqtt_core/encode.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

namespace rec = mqtt_engine::recording;
namespace fs = std::filesystem;
using mqtt_core::Version;

// Recordings are handed to the loader as texts, so the binary blocks are carried in strings.
// Building from iterators keeps the zero bytes that a C string would end at.
std::string text_of(const rec::pcapng::Bytes& b) { return {b.begin(), b.end()}; }

// One recorded packet as the writer would store it. Interface 0 is client to broker and 1 is
// broker to client. The packet must be one that encodes, since the result is dereferenced
// unchecked. The default time of 1,000,000 µs reads back as 1000 ms.
std::string block(const mqtt_core::Packet& p, std::uint32_t interface, std::string comment, std::uint64_t time_us = 1'000'000) {
    return text_of(rec::pcapng::write_packet(time_us, interface, *mqtt_core::encode_packet(p, Version::V5), comment));
}

mqtt_core::Publish library_publish(std::string topic, std::optional<std::uint16_t> alias, std::string_view payload = "1", std::uint16_t pid = 0) {
    mqtt_core::Publish p;
    p.topic = std::move(topic);
    if (alias) p.props.push_back(mqtt_core::TopicAlias{*alias});
    p.payload.assign(payload.begin(), payload.end());
    // Identifier 0 means QoS 0, which carries no packet identifier; any other value makes the
    // message QoS 1.
    if (pid) {
        p.qos = mqtt_core::QoS::AtLeastOnce;
        p.pid = pid;
    }
    return p;
}

// The manifest's MQTT version agrees with the version 5 encoding used by block; topic aliases
// exist in that version alone.
rec::RecordingSummary summary() {
    rec::RecordingSummary s;
    s.manifest.version = 1;
    s.manifest.mqtt_version = "5.0";
    return s;
}

// The 144 bytes every trace here starts with: the section header at byte 0 and the two interfaces
// at bytes 48 and 96. The offsets in the damage cases below count from these.
const std::string header = text_of(rec::pcapng::write_section_header("Halvex 0.2.0"));

TEST(RecordingLibrary, TopicsLinksEventsAndGapNotes) {
    // The comments number the packets from 10 to 16, while their positions in the loaded list run
    // from 1 to 7. The two ranges do not overlap, so a mix-up of recorded number and position
    // would show.
    std::string pcap = header;
    pcap += block(library_publish("plant/a", 3), 1, "#10");
    pcap += block(library_publish("", 3), 1, "#11");                      // the alias set before, same direction
    pcap += block(library_publish("", 9), 1, "#12 topic=a/b");            // the comment names it
    pcap += block(library_publish("", 3), 0, "#13");                      // the other direction never set alias 3
    pcap += block(library_publish("spBv1.0/G/NDEATH/n", std::nullopt), 1, "#14");
    // This PUBLISH and the PUBACK after it share identifier 7 and travel in opposite directions,
    // which is what links them to each other.
    pcap += block(library_publish("q/1", std::nullopt, "x", 7), 0, "#15");
    pcap += block(mqtt_core::PubAck{{7, 0, {}}}, 1, "#16");
    // The header is row 1, so the line with the bad time is row 6, the number the warning gives.
    // The row for packet 999 is well formed but matches no packet: it stays in the list without a
    // link and is no problem.
    const std::string events = "time,event,topic,detail,packet\n"
                               "1970-01-01T00:00:01.000Z,seq gap,spBv1.0/G/DDATA/n/d,\"expected 5, got 9, lost 3\",12\n"
                               "1970-01-01T00:00:01.000Z,seq gap,x,\"expected 300, got 9, lost 3\",11\n"
                               "1970-01-01T00:00:01.000Z,NDEATH,spBv1.0/G/NDEATH/n,d,14\n"
                               "1970-01-01T00:00:01.000Z,odd,,,999\n"
                               "not a time,x,,,1\n";
    // The three texts go in as events, packets, values. This order matters, because they are all
    // strings and a swap would still compile.
    const auto loaded = rec::load_recording(summary(), {events, pcap, std::string(rec::values_header)});
    ASSERT_EQ(loaded.packets.size(), 7u);
    EXPECT_EQ(loaded.packets[0].topic, "plant/a");
    EXPECT_EQ(loaded.packets[1].topic, "plant/a");
    EXPECT_EQ(loaded.packets[2].topic, "a/b");
    // Aliases are kept per direction. With neither a known alias nor a topic in the comment, the
    // topic stays unset instead of being an empty text.
    EXPECT_FALSE(loaded.packets[3].topic);
    EXPECT_TRUE(loaded.packets[1].alias_topic);
    EXPECT_EQ(loaded.packets[2].seq, 3u);
    ASSERT_TRUE(loaded.packets[2].seq_gap);
    // The three numbers are read from the detail text of the event row, not worked out again. The
    // row reached this packet through the number 12 in its comment.
    EXPECT_EQ(*loaded.packets[2].seq_gap, (mqtt_engine::SeqGapInfo{5, 9, 3}));
    EXPECT_TRUE(loaded.packets[2].attention);
    EXPECT_FALSE(loaded.packets[1].seq_gap);  // 300 is out of range: only two numbers
    EXPECT_TRUE(loaded.packets[4].attention);  // a death
    EXPECT_EQ(loaded.packets[4].sparkplug_type, mqtt_core::sparkplug::MessageType::NDeath);
    // Links hold positions that count from 1: packet 6 points to its acknowledgement, packet 7,
    // and that one points back.
    EXPECT_EQ(loaded.packets[5].link, 7u);
    EXPECT_EQ(loaded.packets[6].link, 6u);
    EXPECT_TRUE(loaded.packets[5].outbound);
    EXPECT_EQ(loaded.packets[0].time_ms, 1000u);

    ASSERT_EQ(loaded.events.size(), 4u);
    EXPECT_EQ(loaded.events[0].packet, 3u);  // number 12 is the third packet, by its comment
    EXPECT_EQ(loaded.events[2].packet, 5u);
    EXPECT_FALSE(loaded.events[3].packet);
    EXPECT_EQ(loaded.problems, 1u);
    EXPECT_EQ(loaded.warnings, (std::vector<std::string>{"events.csv: row 6 does not parse"}));
}

// The acknowledgements of a QoS 1 or 2 flow show the topic of their PUBLISH, in both directions; an
// identifier used again later belongs to its new PUBLISH.
TEST(RecordingLibrary, AcknowledgementsShowTheirPublishTopic) {
    // library_publish sets QoS 1 as soon as there is an identifier, so the level is raised
    // afterwards.
    auto qos2 = [](std::string topic, std::uint16_t pid) {
        mqtt_core::Publish p = library_publish(std::move(topic), std::nullopt, "2", pid);
        p.qos = mqtt_core::QoS::ExactlyOnce;
        return p;
    };
    std::string pcap = header;
    // PUBREC and PUBCOMP travel against their PUBLISH, PUBREL along with it. The topic therefore
    // has to be looked up by identifier and by the direction of the PUBLISH: identifier 5 stands
    // for "out/t" in one flow and "in/t" in the other.
    pcap += block(qos2("out/t", 5), 0, "#1");                   // sent by the client
    pcap += block(mqtt_core::PubRec{{5, 0, {}}}, 1, "#2");
    pcap += block(mqtt_core::PubRel{{5, 0, {}}}, 0, "#3");
    pcap += block(mqtt_core::PubComp{{5, 0, {}}}, 1, "#4");
    pcap += block(qos2("in/t", 5), 1, "#5");                    // the same identifier the other way
    pcap += block(mqtt_core::PubRec{{5, 0, {}}}, 0, "#6");
    pcap += block(mqtt_core::PubRel{{5, 0, {}}}, 1, "#7");
    pcap += block(mqtt_core::PubComp{{5, 0, {}}}, 0, "#8");
    // The client's first flow with identifier 5 ended at packet 4, so the PUBACK in packet 10 must
    // show "out/q1" and not "out/t".
    pcap += block(library_publish("out/q1", std::nullopt, "1", 5), 0, "#9");  // identifier 5 again, QoS 1
    pcap += block(mqtt_core::PubAck{{5, 0, {}}}, 1, "#10");
    pcap += block(mqtt_core::PubAck{{9, 0, {}}}, 1, "#11");          // no PUBLISH of its own
    const auto loaded = rec::load_recording(summary(), {std::string(rec::events_header), pcap, std::string(rec::values_header)});
    const std::vector<std::optional<std::string>> topics{"out/t", "out/t",  "out/t", "out/t",  "in/t",       "in/t",
                                                         "in/t",  "in/t",   "out/q1", "out/q1", std::nullopt};
    ASSERT_EQ(loaded.packets.size(), topics.size());
    for (std::size_t i = 0; i < topics.size(); ++i) EXPECT_EQ(loaded.packets[i].topic, topics[i]) << "packet " << i + 1;
}

TEST(RecordingLibrary, DamagedTracesEndWithAWarning) {
    // A PINGREQ with a two-character comment makes a block of 60 bytes, which the byte positions
    // in the warnings build on.
    const std::string one = block(mqtt_core::PingReq{}, 0, "#1");
    struct Case {
        std::string name;
        std::string pcap;
        std::size_t packets;
        std::string warning;
    };
    std::string foreign_magic = header;
    // The magic follows the 4-byte block type and the 4-byte length, hence offset 8.
    foreign_magic[8] = 0x1A;  // big-endian magic
    std::string link_one = header;
    // The first interface block starts at byte 48, right after the section header, and its link
    // type sits 8 bytes into the block.
    link_one[48 + 8] = 1;  // the first interface says Ethernet
    // Reading stops at the first damaged block, names the byte where that block starts, and keeps
    // the packets before it. With two whole blocks the third starts at 144 + 60 + 60 = 264; with
    // one, the damage is at 144 + 60 = 204. Cutting the header at 48 leaves the section header
    // without interfaces, so the packet there refers to an interface that does not exist.
    const std::vector<Case> cases{
        {"cut in the third block", header + one + one + one.substr(0, 30), 2,
         "packets.pcapng: byte 264: the file ends inside a block of 60 bytes (30 left); the trace ends there"},
        {"header cut", header + one + "\x06\x00\x00", 1, "packets.pcapng: byte 204: the file ends inside a block header; the trace ends there"},
        {"odd length", header + std::string("\x06\x00\x00\x00\x0d\x00\x00\x00", 8) + std::string(8, '\0'), 0,
         "packets.pcapng: byte 144: a block of 13 bytes; the trace ends there"},
        {"foreign magic", foreign_magic + one, 0, "packets.pcapng: byte 0: not a little-endian pcapng section; the trace ends there"},
        {"link type 1", link_one + one, 0, "packets.pcapng: byte 48: the interface has link type 1, not 252; the trace ends there"},
        {"no interfaces", header.substr(0, 48) + one, 0,
         "packets.pcapng: byte 48: a packet on interface 0, which is not described; the trace ends there"},
    };
    for (const Case& c : cases) {
        const auto loaded = rec::load_recording(summary(), {std::string(rec::events_header), c.pcap, std::string(rec::values_header)});
        EXPECT_EQ(loaded.packets.size(), c.packets) << c.name;
        // The whole list is compared: one damaged place gives one warning, and no follow-up errors
        // from the bytes behind it.
        EXPECT_EQ(loaded.warnings, std::vector<std::string>{c.warning}) << c.name;
    }
    // Bytes that do not decode stay in the list, marked.
    const std::string junk = text_of(rec::pcapng::write_packet(0, 1, std::vector<std::uint8_t>{0x00, 0x05}, "#1"));
    const auto loaded = rec::load_recording(summary(), {std::string(rec::events_header), header + junk, std::string(rec::values_header)});
    ASSERT_EQ(loaded.packets.size(), 1u);
    EXPECT_TRUE(loaded.packets[0].attention);
    // The type bits of the first byte, 0x00, are 0, yet the entry is listed as type 3, the number
    // of PUBLISH.
    EXPECT_EQ(loaded.packets[0].packet_type, 3);
    EXPECT_TRUE(loaded.packets[0].summary.starts_with("does not decode: "));
    EXPECT_TRUE(loaded.warnings.empty());
}

TEST(RecordingLibrary, ValueSeriesAndCsv) {
    // The rows of one series are out of time order on purpose, and one value is NaN. Counting the
    // header as row 1, the short row is row 6.
    const std::string values = std::string(rec::values_header) +
                               "1970-01-01T00:00:02.000Z,in,t,$.v,2,2,json,\n"
                               "1970-01-01T00:00:01.000Z,in,t,$.v,1,1,json,\n"
                               "1970-01-01T00:00:03.000Z,in,t,$.v,NaN,NaN,json,\n"
                               "1970-01-01T00:00:03.000Z,in,\"a,b\",,\"say \"\"x\"\"\",,text,\n"
                               "short,row\n"
                               "1970-01-01T00:00:04.000Z,in,t,$.v,\"unterminated";
    const auto loaded = rec::load_recording(summary(), {std::string(rec::events_header), header, values});
    ASSERT_EQ(loaded.series.size(), 2u);
    const auto& v = loaded.series[0];
    // The NaN row counts as a row and supplies the last value, but stays out of the minimum, the
    // maximum and the samples. The samples are sorted by time, although the 2000 ms row comes
    // first in the file.
    EXPECT_EQ(v.rows, 3u);
    EXPECT_EQ(v.last_value, "NaN");
    EXPECT_EQ(v.min, 1.0);
    EXPECT_EQ(v.max, 2.0);
    EXPECT_EQ(v.samples, (std::vector<std::pair<std::int64_t, double>>{{1000, 1.0}, {2000, 2.0}}));
    EXPECT_EQ(loaded.series[1].topic, "a,b");
    EXPECT_EQ(loaded.series[1].last_value, "say \"x\"");
    // Three rows of "$.v" and the quoted one. The short row and the unfinished last one are not
    // counted, and the latter is reported as an open quote, not as a row that does not parse.
    EXPECT_EQ(loaded.value_rows, 4u);
    EXPECT_EQ(loaded.warnings, (std::vector<std::string>{"values.csv: row 6 does not parse", "values.csv ends inside a quoted field"}));

    // Covers the reader's edge cases: CRLF ends a row like LF, an empty line is a row with one
    // empty cell, a quoted cell may contain a newline, a doubled quote stands for one, and a last
    // row without a newline still counts.
    const auto csv = rec::parse_csv("a,b\r\n\n\"x\ny\",\"\"\"\"\nlast");
    EXPECT_EQ(csv.rows, (std::vector<std::vector<std::string>>{{"a", "b"}, {""}, {"x\ny", "\""}, {"last"}}));
    EXPECT_FALSE(csv.ends_in_quotes);
}

// Text from the broker's clients that a spreadsheet would take for a formula is guarded in
// values.csv and events.csv, and the library reads back exactly what was received.
TEST(RecordingLibrary, HostileCellsAreGuardedAndReadBackAsTheyCame) {
    // Two entries begin with an apostrophe of their own. Reading back must not take it for
    // something the writer added, or the text would come back shorter.
    const std::vector<std::string> hostile{"=1+2", "+cmd|' /C calc'!A0", "-2+3", "@SUM(A1)", "=HYPERLINK(\"x\",\"y\")",
                                           "'=1", "''", "plain"};
    std::string values(rec::values_header), events(rec::events_header);
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        const std::string& h = hostile[i];
        // The same text goes into topic, metric and value, so each of these columns is covered.
        // The number is left out, which makes the value a plain text.
        rec::write_value_line({1000, "in", h, h + "/" + std::to_string(i), h, std::nullopt, "text", std::nullopt}, values);
        rec::write_event_line({1000, "STATE", h, h, i + 1}, events);
    }
    // The search covers the places where a cell can begin: after a newline, after a comma, and
    // after the quote that opens a quoted cell.
    for (const std::string_view line : {std::string_view(values), std::string_view(events)})
        for (const char* formula : {"\n=", "\n+", "\n-", "\n@", ",=", ",+", ",-", ",@", ",\"=", ",\"+", ",\"-", ",\"@"})
            EXPECT_EQ(line.find(formula), std::string_view::npos) << formula << " in\n" << line;
    // The trace is just the header, so the packet numbers of the events find no packet; that gives
    // no warning either.
    const auto loaded = rec::load_recording(summary(), {events, header, values});
    ASSERT_EQ(loaded.series.size(), hostile.size());
    ASSERT_EQ(loaded.events.size(), hostile.size());
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        // Series come in the order in which they first appear in the file, not sorted: "=1+2"
        // stays ahead of "+cmd", which sorts before it. The index comparison relies on this.
        EXPECT_EQ(loaded.series[i].topic, hostile[i]);
        EXPECT_EQ(loaded.series[i].metric, hostile[i] + "/" + std::to_string(i));
        EXPECT_EQ(loaded.series[i].last_value, hostile[i]);
        EXPECT_EQ(loaded.events[i].topic, hostile[i]);
        EXPECT_EQ(loaded.events[i].detail, hostile[i]);
    }
    EXPECT_TRUE(loaded.warnings.empty());
    // A value with a number is a number text: a negative one stays as it is.
    std::string line;
    rec::write_value_line({1000, "in", "t", "$.v", "-2.5", -2.5, "json", std::nullopt}, line);
    EXPECT_EQ(line, "1970-01-01T00:00:01.000Z,in,t,$.v,-2.5,-2.5,json,\n");
}

// The recording folders are not made beforehand, so the tests rely on this call to create them.
void write_manifest_text(const fs::path& folder, std::string_view text) { hvx_test::write_text(folder / "recording.json", text); }

TEST(RecordingLibrary, ListingAndManifestErrors) {
    hvx_test::TempDir dir;
    // "a" and "b" share a start time, so the listing has to fall back on the folder name; "b" is
    // written first so that creation order does not give the expected result by chance.
    write_manifest_text(dir / "b", R"({"version": 1, "started_ms": 5})");
    write_manifest_text(dir / "a", R"({"version": 1, "started_ms": 5})");
    write_manifest_text(dir / "new", R"({"version": 1, "started_ms": 9})");
    write_manifest_text(dir / "v2", R"({"version": 2, "started_ms": 10})");
    write_manifest_text(dir / "broken", R"({"version": 1,)");
    hvx_test::write_text(dir / "new" / "values.csv", "12345");
    // The link leads to a valid recording. Following it would list "new" twice.
    fs::create_directory_symlink(dir / "new", dir / "link");
    const auto listed = rec::list_recordings(dir.path());
    // Three remain: the unsupported version, the manifest that does not parse and the link are
    // left out without an error. Newest comes first, and "v2" with start time 10 would have led
    // the list.
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].folder, dir / "new");
    // The size is that of the five bytes in values.csv; the manifest is not counted.
    EXPECT_EQ(listed[0].size, 5u);
    EXPECT_EQ(listed[1].folder, dir / "a");
    EXPECT_EQ(listed[2].folder, dir / "b");
    EXPECT_TRUE(rec::list_recordings(dir / "missing").empty());

    // Opening a folder directly is stricter than listing: what the listing skips is an error here,
    // with the manifest's path in front of the message.
    const auto v2 = rec::recordings_library(dir / "v2");
    ASSERT_FALSE(v2);
    EXPECT_EQ(v2.error(), (dir / "v2" / "recording.json").string() + ": recording format version 2 is not supported (this reads version 1)");
    EXPECT_FALSE(rec::recordings_library(dir / "broken"));
    EXPECT_FALSE(rec::recordings_library(dir / "missing"));

    // A folder without its data files still opens, with one warning per missing file.
    const auto bare = rec::recordings_library(dir / "a");
    ASSERT_TRUE(bare) << bare.error();
    EXPECT_EQ(bare->problems, 3u);
    ASSERT_EQ(bare->warnings.size(), 3u);
    EXPECT_TRUE(bare->warnings[0].starts_with("events.csv: "));
    EXPECT_TRUE(bare->warnings[1].starts_with("packets.pcapng: "));
}

}  // namespace
