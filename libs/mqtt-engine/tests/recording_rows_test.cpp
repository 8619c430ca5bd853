// Which rows a recorded payload and packet give: JSON leaves, text and bytes, Sparkplug metrics
// named through births, the snapshot at the start, and the events of CONNACK, DISCONNECT, births,
// STATE and sequence gaps.
#include <mqtt_engine/recording/packet_rows.hpp>
#include <mqtt_engine/recording/value_rows.hpp>

#include <mqtt_core/encode.hpp>
#include <mqtt_core/sparkplug/pb_writer.hpp>

#include <gtest/gtest.h>

namespace {

namespace rec = mqtt_engine::recording;
namespace sp = mqtt_core::sparkplug;
using mqtt_engine::PacketRecord;
using mqtt_engine::SparkplugTracker;

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

// Each call gets a fresh tracker, so no birth from an earlier call can name a metric here.
std::vector<rec::ValueRow> rows(std::string_view topic, std::string_view payload) {
    SparkplugTracker state;
    return rec::publish_value_rows(state, topic, bytes_of(payload), 1000, "in", true);
}

TEST(RecordingValueRows, PlainTopics) {
    // A bare number is not split up as JSON: it is one row of type "text" with an empty metric,
    // and its number is still filled in.
    auto r = rows("plant/t", "21.5");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].metric, "");
    EXPECT_EQ(r[0].value, "21.5");
    EXPECT_EQ(r[0].number, 21.5);
    EXPECT_EQ(r[0].type, "text");

    // "ts" has two roles: it gives a row of its own and sets the source time of every row from the
    // same payload.
    r = rows("plant/t", R"({"temp": 21.5, "ts": 5})");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].metric, "$.temp");
    EXPECT_EQ(r[1].metric, "$.ts");
    EXPECT_EQ(r[1].number, 5.0);
    for (const auto& row : r) {
        EXPECT_EQ(row.type, "json");
        EXPECT_EQ(row.source_time_ms, 5);
    }
    // A boolean keeps its word as the value and counts as 1.0 for the number. Keys are taken in
    // sorted order, so "on" is row 0 although "ts" is written first.
    EXPECT_EQ(rows("t", R"({"ts": "1970-01-01T00:00:01.5Z", "on": true})")[0].value, "true");
    EXPECT_EQ(rows("t", R"({"ts": "1970-01-01T00:00:01.5Z", "on": true})")[0].number, 1.0);
    // A source time may also be a time text: 1.5 seconds after the epoch becomes 1500 ms.
    EXPECT_EQ(rows("t", R"({"ts": "1970-01-01T00:00:01.5Z"})")[0].source_time_ms, 1500);
    // Numbers from JSON keep their JSON form, "1.0" and "1e21", instead of being spelled out in
    // plain digits as number_text does.
    EXPECT_EQ(rows("t", R"({"v": 1.0, "w": 1e21})")[0].value, "1.0");
    EXPECT_EQ(rows("t", R"({"v": 1.0, "w": 1e21})")[1].value, "1e21");

    // An object without leaves would give no row at all, so the payload is recorded as one text.
    r = rows("t", "{}");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].type, "text");
    EXPECT_EQ(r[0].value, "{}");

    // Objects are opened down to four keys. What lies deeper becomes one row of compact JSON with
    // sorted keys and no number, so "z" and "e" change places.
    r = rows("t", R"({"a": {"b": {"c": {"d": {"z": 1, "e": 1}}}}})");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].metric, "$.a.b.c.d");
    EXPECT_EQ(r[0].value, R"({"e":1,"z":1})");
    EXPECT_FALSE(r[0].number);

    // One payload gives at most 32 rows: of the 40 elements, those from index 32 on are left out.
    std::string forty = "[";
    for (int i = 0; i < 40; ++i) forty += (i ? "," : "") + std::to_string(i);
    r = rows("t", forty + "]");
    ASSERT_EQ(r.size(), 32u);
    EXPECT_EQ(r.back().metric, "$[31]");

    // The length is passed because the payload has a zero byte in the middle. 0xFF cannot occur in
    // UTF-8, so the payload is written as hex.
    r = rows("t", std::string("\xff\x00\x10", 3));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].value, "0xFF0010");
    EXPECT_EQ(r[0].type, "bytes");

    // An empty payload on a plain topic still leaves a row, so the message is not lost from the
    // values. On a Sparkplug data topic it gives none.
    r = rows("t", "");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].value, "");
    EXPECT_EQ(r[0].type, "text");
    // Infinity is not taken as a number, even though common number parsers accept the word.
    EXPECT_FALSE(rows("t", " inf ")[0].number);
    EXPECT_TRUE(rows("spBv1.0/G/NDATA/n", "").empty());
}

TEST(RecordingValueRows, TimeTexts) {
    // Surrounding spaces are ignored, and a space may stand in place of the "T".
    EXPECT_EQ(rec::parse_time_text("2024-05-01T12:00:00Z"), rec::parse_time_text(" 2024-05-01 12:00:00 "));
    // A time without a zone is read as UTC.
    EXPECT_EQ(*rec::parse_time_text("1970-01-01T00:00:01.5"), 1500);
    // An offset is subtracted to reach UTC: 01:00 at +01:00 is midnight, and midnight at -0100 is
    // one hour later, 3600000 ms. The colon in the offset is optional.
    EXPECT_EQ(*rec::parse_time_text("1970-01-01T01:00:00+01:00"), 0);
    EXPECT_EQ(*rec::parse_time_text("1970-01-01T00:00:00-0100"), 3600000);
    // Times before the epoch are negative, and the zone letter may be lower case.
    EXPECT_EQ(*rec::parse_time_text("1969-12-31T23:59:59.999z"), -1);
    // A date without a time of day and an unknown zone letter are both refused, not read with a
    // guessed remainder.
    EXPECT_FALSE(rec::parse_time_text("2024-05-01"));
    EXPECT_FALSE(rec::parse_time_text("2024-05-01T12:00:00X"));
}

// The payload timestamp 77 is what the rows later show as their source time, as the metrics built
// here carry none of their own.
std::vector<std::uint8_t> sparkplug(std::vector<sp::Metric> metrics, std::optional<std::uint64_t> seq = 0) {
    sp::Payload p;
    p.timestamp = 77;
    p.seq = seq;
    p.metrics = std::move(metrics);
    return sp::pb::encode_payload(p);
}

// A metric as a DATA message sends it after a birth: an alias instead of a name, and often no data
// type. Both have to come from the birth the tracker has seen.
sp::Metric aliased(std::uint64_t alias, std::optional<sp::DataType> type, sp::MetricValue value) {
    sp::Metric m;
    m.alias = alias;
    m.datatype = type;
    m.value = std::move(value);
    return m;
}

TEST(RecordingValueRows, SparkplugNamesFromBirths) {
    // One tracker serves the whole test and the order of the calls matters: the birth has to come
    // first, so that alias 5 has a name when the data arrives.
    SparkplugTracker state;
    sp::Metric temp = sp::Metric::make("temp", sp::datatype::Double, {sp::TypedValue::Double{20.5}});
    temp.alias = 5;
    // A received NBIRTH names its own metrics.
    auto birth = rec::publish_value_rows(state, "spBv1.0/G/NBIRTH/n", sparkplug({temp}), 10, "in", true);
    ASSERT_EQ(birth.size(), 1u);
    EXPECT_EQ(birth[0].metric, "temp");
    EXPECT_EQ(birth[0].type, "Double");
    EXPECT_EQ(birth[0].number, 20.5);
    EXPECT_EQ(birth[0].source_time_ms, 77);

    sp::Metric nameless;
    nameless.value = sp::IntValue{3};
    // Three ways to name a metric: alias 5 takes name and type from the birth, alias 7 was never
    // announced and is shown by its number with an empty type, and the metric with neither name
    // nor alias becomes "no name".
    auto data = rec::publish_value_rows(state, "spBv1.0/G/NDATA/n",
                                        sparkplug({aliased(5, std::nullopt, sp::DoubleValue{21.25}), aliased(7, std::nullopt, sp::IntValue{4}), nameless}, 1),
                                        20, "in", true);
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[0].metric, "temp");
    EXPECT_EQ(data[0].type, "Double");
    EXPECT_EQ(data[0].value, "21.25");
    EXPECT_EQ(data[1].metric, "alias 7");
    EXPECT_EQ(data[1].type, "");
    EXPECT_EQ(data[2].metric, "no name");
    EXPECT_TRUE(rec::publish_value_rows(state, "spBv1.0/G/NDEATH/n", sparkplug({}), 30, "in", true).empty());
    // Bytes that are no valid Sparkplug payload are kept as one row of type "bytes" instead of
    // being dropped.
    auto broken = rec::publish_value_rows(state, "spBv1.0/G/NDATA/n", bytes_of("\xff\xff"), 30, "in", true);
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0].type, "bytes");

    // The snapshot: the node's birth metric with its last value, then plain topics.
    auto snapshot = rec::snapshot_rows(state, {{"a/b", bytes_of("7"), 3}, {"spBv1.0/G/NDATA/n", bytes_of("x"), 4}});
    ASSERT_EQ(snapshot.size(), 2u);
    EXPECT_EQ(snapshot[0].topic, "spBv1.0/G/NDATA/n");
    EXPECT_EQ(snapshot[0].metric, "temp");
    EXPECT_EQ(snapshot[0].value, "21.25");
    EXPECT_EQ(snapshot[0].dir, "initial");
    EXPECT_EQ(snapshot[1].topic, "a/b");
    // A plain topic keeps the time of its own message, here 3.
    EXPECT_EQ(snapshot[1].time_ms, 3);
}

// The number 41 is what the events must carry in their packet column. The topic stays unset; cases
// that need one set it themselves.
PacketRecord record(std::uint8_t type, std::vector<std::uint8_t> bytes, std::string summary, bool outbound = false) {
    PacketRecord r;
    r.packet_type = type;
    r.bytes = std::move(bytes);
    r.summary = std::move(summary);
    r.outbound = outbound;
    r.seq = 41;
    r.time_ms = 1000;
    return r;
}

// Records hold the whole encoded packet, not just the payload. The version must match the flag
// later given to packet_rows, because an MQTT 5 PUBLISH has a property length that 3.1.1 does not.
std::vector<std::uint8_t> publish_bytes(std::string topic, std::vector<std::uint8_t> payload, mqtt_core::Version v = mqtt_core::Version::V5) {
    mqtt_core::Publish p;
    p.topic = std::move(topic);
    p.payload = std::move(payload);
    return *mqtt_core::encode_packet(p, v);
}

TEST(RecordingPacketRows, Events) {
    SparkplugTracker state;
    struct Ack {
        std::uint8_t code;
        bool mqtt5;
        const char* event;
    };
    // In MQTT 5 a reason code from 0x80 on means failure, so 0x87 is refused while 0x10 still
    // counts as connected. In 3.1.1 every code but 0 is a refusal, which is why 5 is one.
    for (const Ack& a : {Ack{0x87, true, "refused"}, Ack{0x00, true, "connected"}, Ack{5, false, "refused"}, Ack{0x10, true, "connected"}}) {
        PacketRecord r = record(2, {0x20, 0x02, 0x00, a.code}, "CONNACK");
        r.code = a.code;
        const auto got = rec::packet_rows(state, r, a.mqtt5);
        ASSERT_EQ(got.events.size(), 1u);
        EXPECT_EQ(got.events[0].event, a.event);
        EXPECT_EQ(got.events[0].packet, 41u);
    }
    // The direction of the record decides who is named as the sender, and the packet's summary
    // follows after the dot.
    auto bye = rec::packet_rows(state, record(14, {0xE0, 0x00}, "DISCONNECT 0x00", true), true);
    ASSERT_EQ(bye.events.size(), 1u);
    EXPECT_EQ(bye.events[0].detail, "sent by the client \u00b7 DISCONNECT 0x00");
    EXPECT_EQ(rec::packet_rows(state, record(14, {0xE0, 0x00}, "D"), true).events[0].detail, "sent by the broker \u00b7 D");

    // A birth gives both kinds of rows: one value for each metric, here one, and an event.
    PacketRecord birth = record(3, publish_bytes("spBv1.0/G/NBIRTH/n", sparkplug({sp::Metric::make("a", sp::datatype::Int32, {sp::TypedValue::Int{1}})})), "NBIRTH");
    birth.topic = "spBv1.0/G/NBIRTH/n";
    birth.sparkplug_type = mqtt_core::sparkplug::MessageType::NBirth;
    auto got = rec::packet_rows(state, birth, true);
    EXPECT_EQ(got.values.size(), 1u);
    ASSERT_EQ(got.events.size(), 1u);
    EXPECT_EQ(got.events[0].event, "NBIRTH");

    // The copy still has the summary "NBIRTH", so the event name expected below cannot come from
    // the summary.
    PacketRecord death = birth;
    death.topic = "spBv1.0/G/NDEATH/n";
    death.sparkplug_type = mqtt_core::sparkplug::MessageType::NDeath;
    death.bytes = publish_bytes("spBv1.0/G/NDEATH/n", sparkplug({}));
    got = rec::packet_rows(state, death, true);
    EXPECT_TRUE(got.values.empty());
    ASSERT_EQ(got.events.size(), 1u);
    EXPECT_EQ(got.events[0].event, "NDEATH");

    // A host's STATE message is recognised without a Sparkplug type being set. It gives an event
    // and no values, whereas "{}" on a plain topic would give a text row. It is encoded as 3.1.1
    // to match the false passed below.
    PacketRecord host = record(3, publish_bytes("spBv1.0/STATE/h1", bytes_of("{}"), mqtt_core::Version::V311), "STATE");
    host.topic = "spBv1.0/STATE/h1";
    got = rec::packet_rows(state, host, false);
    EXPECT_TRUE(got.values.empty());
    ASSERT_EQ(got.events.size(), 1u);
    EXPECT_EQ(got.events[0].event, "STATE");

    // The gap is already worked out in the record; the event just puts its three numbers into
    // words. The library reads this wording back from events.csv, so the two have to change
    // together. The values of the packet are recorded despite the gap.
    PacketRecord gap = record(3, publish_bytes("spBv1.0/G/DDATA/n/d", sparkplug({sp::Metric::make("a", sp::datatype::Int32, {sp::TypedValue::Int{1}})})), "DDATA");
    gap.topic = "spBv1.0/G/DDATA/n/d";
    gap.sparkplug_type = mqtt_core::sparkplug::MessageType::DData;
    gap.seq_gap = mqtt_engine::SeqGapInfo{12, 14, 2};
    got = rec::packet_rows(state, gap, true);
    EXPECT_EQ(got.values.size(), 1u);
    ASSERT_EQ(got.events.size(), 1u);
    EXPECT_EQ(got.events[0].detail, "expected 12, got 14, lost 2");

    // Nothing but the summary marks this record as a duplicate. Its payload "1" would otherwise
    // give a value row, so the wording of the summary is something the row code depends on.
    PacketRecord duplicate = record(3, publish_bytes("plain", bytes_of("1")), "duplicate of 3 \u00b7 not delivered again");
    duplicate.topic = "plain";
    EXPECT_TRUE(rec::packet_rows(state, duplicate, true).values.empty());
    EXPECT_TRUE(rec::packet_rows(state, record(12, {0xC0, 0x00}, "PINGREQ"), true).events.empty());
}

}  // namespace
