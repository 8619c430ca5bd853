// The Sparkplug B session tracker, fed message sequences as a connection receives them: births, data,
// sequence gaps, deaths and rebirths of nodes and devices, aliases, and host STATE messages.
#include <mqtt_engine/sparkplug_tracker.hpp>

#include <mqtt_core/sparkplug/pb_writer.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace {

using namespace mqtt_engine;
using mqtt_core::sparkplug::Metric;
using mqtt_core::sparkplug::MessageType;
using mqtt_core::sparkplug::Payload;
using mqtt_core::sparkplug::SparkplugTopic;
using mqtt_core::sparkplug::TypedValue;
namespace dt = mqtt_core::sparkplug::datatype;
using TV = TypedValue;
using Bytes = std::vector<std::uint8_t>;

// Feeds encoded payloads to a SparkplugTracker and checks two things: the observation returned for
// each message, and the state the tracker keeps in its nodes and hosts. A message is built in two
// halves, a topic and its bytes, and the fixture passes both on with a receive time that grows by
// one per message. Within a test the messages build on each other, so the seq numbers have to run
// on correctly: a skipped one is recorded as a gap and is a problem of its own.
Metric metric(std::string name, mqtt_core::sparkplug::DataType type, TypedValue value, std::optional<std::uint64_t> alias = {}) {
    Metric m = Metric::make(std::move(name), type, std::move(value));
    m.alias = alias;
    return m;
}

// Builds a metric as a data message may send it, with an alias but neither name nor datatype. The
// type given here only decides how the value is encoded, so the tracker has to find name and type
// in the birth.
Metric by_alias(std::uint64_t alias, TypedValue value, mqtt_core::sparkplug::DataType type) {
    Metric m;
    m.alias = alias;
    m.value = mqtt_core::sparkplug::metric_value_from_typed(value, type);
    return m;
}

// Without a seq the field is left out, as the tests do for deaths and some commands. The default
// timestamp is far from the fixture's clock, so the sender's time and the receive time cannot be
// confused.
Bytes payload(std::vector<Metric> metrics, std::optional<std::uint64_t> seq, std::optional<std::uint64_t> timestamp = 1000) {
    Payload p;
    p.timestamp = timestamp;
    p.metrics = std::move(metrics);
    p.seq = seq;
    return mqtt_core::sparkplug::pb::encode_payload(p);
}

// Takes the characters as raw bytes, for the JSON of STATE messages and for broken protobuf.
Bytes text(std::string_view s) { return {s.begin(), s.end()}; }

// Group and default edge are the key that e1() looks up; device topics lie under that same edge
// node.
SparkplugTopic node(MessageType t, std::string edge = "e1") { return SparkplugTopic::node("g", t, std::move(edge)); }
SparkplugTopic device(MessageType t, std::string dev = "d1") { return SparkplugTopic::device("g", t, "e1", std::move(dev)); }

// The order matters, as tests reach metrics by index: bdSeq is 0 and has no alias, temp is 1 with
// alias 1 and the value 20, label is 2 with alias 2.
Bytes birth(std::uint64_t bd_seq, std::uint64_t seq) {
    return payload({metric("bdSeq", dt::Int64, {TV::Int{static_cast<std::int64_t>(bd_seq)}}),
                    metric("temp", dt::Int16, {TV::Int{20}}, 1), metric("label", dt::String, {TV::Text{"boiler"}}, 2)},
                   seq);
}

class Tracker : public testing::Test {
protected:
    SparkplugTracker t;
    // Raised before each message is observed, so after a feed it equals the receive time of that
    // message; the tests compare it with death, received_at and seen_at.
    Time now = 1'700'000'000'000;

    SparkplugObservation feed(const SparkplugTopic& topic, const Bytes& bytes) { return t.observe(topic, bytes, ++now); }
    // Throws if no message has created the entry yet, so a test that expects no node must look at
    // t.nodes instead.
    EdgeNodeState& e1() { return t.nodes.at({"g", "e1"}); }
};

// Follows one node through a whole life and into the next; each step relies on the seq and the
// state left by the one before.
TEST_F(Tracker, BirthDataGapDeathRebirth) {
    auto b = feed(node(MessageType::NBirth), birth(5, 0));
    EXPECT_EQ(b.summary, "NBIRTH e1 · 3 metrics · seq 0");
    EXPECT_FALSE(b.problem);
    EXPECT_EQ(b.seq, 0u);
    EXPECT_EQ(b.kind, mqtt_core::sparkplug::MessageType::NBirth);
    EXPECT_TRUE(e1().born);
    EXPECT_EQ(e1().bd_seq, 5u);
    ASSERT_EQ(e1().metrics.size(), 3u);
    EXPECT_EQ(e1().metrics[1].current.value, (TypedValue{TV::Int{20}}));

    // Sparkplug carries an Int16 in an unsigned field, and this metric names no datatype, so -3
    // comes out right only if the type is taken from the birth's metric with alias 1.
    auto d1 = feed(node(MessageType::NData), payload({by_alias(1, {TV::Int{-3}}, dt::Int16)}, 1));
    EXPECT_FALSE(d1.problem);
    EXPECT_FALSE(d1.gap);
    EXPECT_EQ(e1().metrics[1].current.value, (TypedValue{TV::Int{-3}})) << "typed by the birth's Int16";
    // The birth's 20 is the first entry of the history and -3 the second.
    ASSERT_EQ(e1().metrics[1].history.size(), 2u);
    EXPECT_EQ(e1().metrics[1].history.back(), (std::pair<Time, double>{now, -3.0}));

    // The last seq was 1, so 2 is expected; 3 arrives and 3 - 2 = 1 message is lost.
    auto d3 = feed(node(MessageType::NData), payload({}, 3));
    ASSERT_TRUE(d3.gap);
    EXPECT_EQ(*d3.gap, (SeqGap{"NDATA e1", now, 2, 3, 1}));
    EXPECT_TRUE(d3.problem);
    EXPECT_EQ(e1().problem, "seq gap: expected 2, got 3");

    // Numbering goes on from the 3 that arrived, not from the 2 that was missed, so one loss gives
    // one gap.
    auto d4 = feed(node(MessageType::NData), payload({}, 4));
    EXPECT_FALSE(d4.gap);
    EXPECT_FALSE(d4.problem);

    // A device's messages take their seq from the node's own run, so 5 follows the node's 4.
    auto dbirth = feed(device(MessageType::DBirth), payload({metric("rpm", dt::UInt32, {TV::UInt{900}})}, 5));
    EXPECT_FALSE(dbirth.problem);
    EXPECT_TRUE(e1().devices.at("d1").born);

    // A death has no seq; its bdSeq 5 ties it to the birth that had bdSeq 5. It also clears
    // next_seq, as nothing can be expected of a dead node.
    auto death = feed(node(MessageType::NDeath), payload({metric("bdSeq", dt::Int64, {TV::Int{5}})}, std::nullopt));
    EXPECT_EQ(death.summary, "NDEATH e1 · bdSeq 5");
    EXPECT_TRUE(death.problem);
    EXPECT_FALSE(e1().born);
    EXPECT_EQ(e1().death, now);
    EXPECT_FALSE(e1().devices.at("d1").born);
    EXPECT_EQ(e1().devices.at("d1").death, now) << "a node's death is its devices' death";
    EXPECT_FALSE(e1().next_seq);

    auto rebirth = feed(node(MessageType::NBirth), birth(6, 0));
    EXPECT_FALSE(rebirth.gap) << "a birth restarts the numbering from its own seq";
    EXPECT_TRUE(e1().born);
    EXPECT_FALSE(e1().death);
    EXPECT_FALSE(e1().problem) << "a birth clears the node's problem";
    EXPECT_EQ(e1().bd_seq, 6u);
    EXPECT_EQ(e1().next_seq, 1);
    // The message count and the list of gaps outlive a birth: two NBIRTHs, three NDATAs, one
    // DBIRTH and one NDEATH make seven, and the gap from the first life is still listed.
    EXPECT_EQ(e1().messages, 7u);
    EXPECT_EQ(e1().seq_gaps.size(), 1u);
}

// Starts at 254 to reach the end of the 0 to 255 range within two messages.
TEST_F(Tracker, SeqWrapsAndLargeSeqsAreIgnored) {
    feed(node(MessageType::NBirth), birth(0, 254));
    EXPECT_FALSE(feed(node(MessageType::NData), payload({}, 255)).gap);
    EXPECT_FALSE(feed(node(MessageType::NData), payload({}, 0)).gap) << "255 is followed by 0";
    // 300 lies outside that range: the observation still reports it, but last_seq stays at 0 and
    // no gap is counted.
    auto big = feed(node(MessageType::NData), payload({}, 300));
    EXPECT_FALSE(big.gap);
    EXPECT_EQ(big.seq, 300u);
    EXPECT_EQ(e1().last_seq, 0);
    // After the death no seq is expected, so 17 does not count as a jump from 0.
    auto after_death = feed(node(MessageType::NDeath), payload({}, std::nullopt));
    EXPECT_TRUE(after_death.problem);
    EXPECT_FALSE(feed(node(MessageType::NData), payload({}, 17)).gap) << "after a death the next seq is taken as it comes";
}

// A death whose bdSeq differs from that of the current birth must not end the node: 4 against 5 is
// only noted in ignored_deaths, with the same text as the summary.
TEST_F(Tracker, DeathOfAnOlderBirthIsIgnored) {
    feed(node(MessageType::NBirth), birth(5, 0));
    auto stale = feed(node(MessageType::NDeath), payload({metric("bdSeq", dt::Int64, {TV::Int{4}})}, std::nullopt));
    EXPECT_EQ(stale.summary, "NDEATH bdSeq 4 ignored: the current NBIRTH has bdSeq 5");
    EXPECT_FALSE(stale.problem);
    EXPECT_TRUE(e1().born);
    ASSERT_EQ(e1().ignored_deaths.size(), 1u);
    EXPECT_EQ(e1().ignored_deaths.front(), stale.summary);

    // With no bdSeq there is nothing to tell this death from one of the current birth, so it
    // counts and the node is no longer born.
    auto without = feed(node(MessageType::NDeath), payload({}, std::nullopt));
    EXPECT_EQ(without.summary, "NDEATH e1 · bdSeq ?");
    EXPECT_TRUE(without.problem);
    EXPECT_FALSE(e1().born);

    // A death of a node not seen before still makes an entry, not born and with its time of death.
    auto unknown = feed(node(MessageType::NDeath, "e9"), payload({metric("bdSeq", dt::Int64, {TV::Int{1}})}, std::nullopt));
    EXPECT_TRUE(unknown.problem);
    const auto& e9 = t.nodes.at({"g", "e9"});
    EXPECT_FALSE(e9.born);
    EXPECT_EQ(e9.death, now);
}

// The node keeps the first problem since its last birth, while an observation speaks for its own
// message. The births in between clear the kept text, so that the next one can be checked.
TEST_F(Tracker, UnknownMetricsAndEarlyMessages) {
    auto early = feed(node(MessageType::NData), payload({metric("x", dt::Int32, {TV::Int{1}})}, 0));
    EXPECT_TRUE(early.problem);
    EXPECT_EQ(e1().problem, "NDATA before any NBIRTH of e1");

    // The birth has seq 1 and the data after it 2, 3 and 4, so no gap can take the place of the
    // problem text under test.
    feed(node(MessageType::NBirth), birth(1, 1));
    Metric nameless;
    nameless.value = mqtt_core::sparkplug::IntValue{1};
    // Three of the four metrics are unknown, one by name, one by alias and one with neither, and
    // all three go into a single text. The fourth is known by name, although its alias 99 is not
    // the birth's 1.
    auto d = feed(node(MessageType::NData),
                  payload({metric("x", dt::Int32, {TV::Int{1}}), by_alias(7, {TV::Int{1}}, dt::Int32), nameless,
                           metric("temp", dt::Int16, {TV::Int{21}}, 99)},
                          2));
    EXPECT_TRUE(d.problem);
    EXPECT_EQ(e1().problem, "NDATA: metric x, alias 7, a metric with neither name nor alias not in the NBIRTH");
    EXPECT_EQ(e1().metrics[1].current.value, (TypedValue{TV::Int{21}})) << "found by name, whatever its alias";

    auto later = feed(node(MessageType::NData), payload({metric("y", dt::Int32, {TV::Int{1}})}, 3));
    EXPECT_TRUE(later.problem);
    EXPECT_EQ(e1().problem, "NDATA: metric x, alias 7, a metric with neither name nor alias not in the NBIRTH")
        << "only the first problem since the birth is kept";

    // The kept text is still the one about x here, so the missing DBIRTH shows only in this
    // observation; the next NBIRTH clears the way for it.
    auto ddata = feed(device(MessageType::DData, "d7"), payload({metric("z", dt::Int32, {TV::Int{1}})}, 4));
    EXPECT_TRUE(ddata.problem);
    EXPECT_EQ(ddata.summary, "DDATA d7 · 1 metric · seq 4");
    feed(node(MessageType::NBirth), birth(2, 0));
    feed(device(MessageType::DData, "d7"), payload({metric("z", dt::Int32, {TV::Int{1}})}, 1));
    EXPECT_EQ(e1().problem, "DDATA d7 before its DBIRTH") << "and no unknown-metric text for it";

    // This time the device has its DBIRTH, so q is reported as unknown to the device rather than
    // the device as unborn.
    feed(node(MessageType::NBirth), birth(3, 0));
    feed(device(MessageType::DBirth, "d7"), payload({metric("z", dt::Int32, {TV::Int{1}})}, 1));
    feed(device(MessageType::DData, "d7"), payload({metric("q", dt::Int32, {TV::Int{1}})}, 2));
    EXPECT_EQ(e1().problem, "DDATA d7: metric q not in its DBIRTH");

    auto ddeath = feed(device(MessageType::DDeath, "d7"), payload({}, 3));
    EXPECT_TRUE(ddeath.problem);
    EXPECT_FALSE(e1().devices.at("d7").born);
}

// A device birth ahead of its node's makes the node entry all the same, and the problem is kept on
// the node.
TEST_F(Tracker, DeviceBeforeItsNode) {
    auto b = feed(device(MessageType::DBirth), payload({}, 0));
    EXPECT_TRUE(b.problem);
    EXPECT_EQ(e1().problem, "DBIRTH d1 before any NBIRTH of e1");
}

// Data without a known birth asks the node for a rebirth once, not once per message, until an
// NBIRTH comes; a device that data names without its DBIRTH asks its node again after that birth.
TEST_F(Tracker, DataWithoutABirthAsksForOneRebirthPerNode) {
    struct Step {
        SparkplugTopic topic;
        Bytes bytes;
        bool wants;
    };
    // All steps share one tracker, so each expected value depends on the rows above it. The first
    // DDATA asks for e1 and the next two stay silent, even for another device. After the NBIRTH,
    // d1 still has no DBIRTH and asks once more. The NDEATH makes data ask again, and e2 asks for
    // itself, whatever e1 has asked.
    const std::vector<Step> steps{
        {device(MessageType::DData), payload({}, 4), true},
        {node(MessageType::NData), payload({}, 5), false},
        {device(MessageType::DData, "d2"), payload({}, 6), false},
        {node(MessageType::NBirth), birth(1, 0), false},
        {node(MessageType::NData), payload({}, 1), false},
        {device(MessageType::DData), payload({}, 2), true},
        {device(MessageType::DData), payload({}, 3), false},
        {node(MessageType::NBirth), birth(1, 0), false},
        {device(MessageType::DBirth), payload({}, 1), false},
        {device(MessageType::DData), payload({}, 2), false},
        {node(MessageType::NDeath), payload({metric("bdSeq", dt::Int64, {TV::Int{1}})}, std::nullopt), false},
        {node(MessageType::NData), payload({}, 7), true},
        {node(MessageType::NData, "e2"), payload({}, 7), true},
    };
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(feed(steps[i].topic, steps[i].bytes).wants_rebirth, steps[i].wants) << "step " << i;
}

// When a birth lists a name twice, data sent by name goes to the first of the two: it becomes 3
// and the second stays at 2.
TEST_F(Tracker, DuplicateNamesAndNullValues) {
    feed(node(MessageType::NBirth), payload({metric("m", dt::Double, {TV::Double{1}}), metric("m", dt::Double, {TV::Double{2}})}, 0));
    feed(node(MessageType::NData), payload({metric("m", dt::Double, {TV::Double{3}})}, 1));
    EXPECT_EQ(e1().metrics[0].current.value, (TypedValue{TV::Double{3}}));
    EXPECT_EQ(e1().metrics[1].current.value, (TypedValue{TV::Double{2}}));

    // The value 4 is set and then marked null, so it must not show up anywhere: the current value
    // becomes empty, received_at moves on, and the history keeps its 1 and 3.
    Metric null = metric("m", dt::Double, {TV::Double{4}});
    null.is_null = true;
    feed(node(MessageType::NData), payload({null}, 2));
    EXPECT_FALSE(e1().metrics[0].current.value);
    EXPECT_EQ(e1().metrics[0].history.size(), 2u) << "a null value leaves the history alone";
    EXPECT_EQ(e1().metrics[0].current.received_at, now);
}

TEST_F(Tracker, SampleTimestamps) {
    Metric own = metric("a", dt::Int32, {TV::Int{1}});
    own.timestamp = 77;
    Metric huge = metric("b", dt::Int32, {TV::Int{1}});
    // One more than the largest signed 64-bit value. The metric ends up with no timestamp at all
    // and does not fall back to the payload's 55.
    huge.timestamp = std::uint64_t{1} << 63;
    feed(node(MessageType::NBirth), payload({own, metric("c", dt::Int32, {TV::Int{1}}), huge}, 0, 55));
    EXPECT_EQ(e1().metrics[0].birth_sample.timestamp, 77u);
    EXPECT_EQ(e1().metrics[1].birth_sample.timestamp, 55u) << "the payload's when the metric has none";
    EXPECT_FALSE(e1().metrics[2].birth_sample.timestamp) << "2^63 and above is no time";
    // Next to the typed value, a sample keeps the value in the form it was sent.
    EXPECT_EQ(e1().metrics[0].birth_sample.raw, (mqtt_core::sparkplug::MetricValue{mqtt_core::sparkplug::IntValue{1}}));
}

TEST_F(Tracker, BoundedHistoriesAndGaps) {
    feed(node(MessageType::NBirth), payload({metric("v", dt::Int32, {TV::Int{0}})}, 0));
    // With the birth's 0 this makes 181 values for 180 places, so the history runs from 1 to 180.
    for (int i = 1; i <= 180; ++i) feed(node(MessageType::NData), payload({metric("v", dt::Int32, {TV::Int{i}})}, i % 256));
    const auto& h = e1().metrics[0].history;
    ASSERT_EQ(h.size(), 180u);
    EXPECT_EQ(h.front().second, 1.0) << "the 181st value drops the birth's";
    EXPECT_EQ(h.back().second, 180.0);

    // Each message leaves a gap: the first has seq 0 where 181 is expected, and the others go up
    // by two, such as 2 where 1 is expected. That makes 65 gaps for 64 places.
    for (int i = 0; i < 65; ++i) feed(node(MessageType::NData), payload({}, static_cast<std::uint64_t>((i * 2) % 256)));
    EXPECT_EQ(e1().seq_gaps.size(), 64u);
}

// An empty payload means something only for a command, where it clears a retained one; for a birth
// it is a payload that cannot be read. Neither makes a node entry.
TEST_F(Tracker, BadAndEmptyPayloads) {
    auto cmd = feed(node(MessageType::NCmd), {});
    EXPECT_EQ(cmd.summary, "NCMD e1 · empty: clears a retained command");
    EXPECT_FALSE(cmd.problem);
    EXPECT_TRUE(t.nodes.empty()) << "no node entry for a cleared command";
    EXPECT_EQ(feed(device(MessageType::DCmd), {}).summary, "DCMD d1 · empty: clears a retained command");

    auto empty_birth = feed(node(MessageType::NBirth), {});
    EXPECT_EQ(empty_birth.summary, "NBIRTH e1 · bad protobuf: empty payload");
    EXPECT_TRUE(empty_birth.problem);
    EXPECT_FALSE(empty_birth.seq);
    // A single tag byte with no value behind it, so the decoder runs out of input at offset 1.
    auto bad = feed(node(MessageType::NData), text("\x08"));
    EXPECT_EQ(bad.summary, "NDATA e1 · bad protobuf: varint runs past the end at byte 1");
    // The empty birth and the cut-off data count, the two empty commands do not.
    EXPECT_EQ(t.bad_payloads, 2u);
    EXPECT_TRUE(t.nodes.empty());

    auto one = feed(node(MessageType::NCmd), payload({metric("Node Control/Rebirth", dt::Boolean, {TV::Boolean{true}})}, std::nullopt));
    EXPECT_EQ(one.summary, "NCMD e1 · 1 metric");
    EXPECT_FALSE(one.problem);
    // The messages refused above were not counted for e1, so this command is its first. Having no
    // seq is no problem here, and the summary just leaves that part out.
    EXPECT_EQ(e1().messages, 1u);
    EXPECT_EQ(feed(node(MessageType::NData), payload({}, std::nullopt)).summary, "NDATA e1 · 0 metrics");
}

TEST_F(Tracker, HostState) {
    const auto host = SparkplugTopic::state("h");
    auto on = feed(host, text(R"({"online": true, "timestamp": 1})"));
    EXPECT_EQ(on.summary, "STATE h · online");
    EXPECT_FALSE(on.problem);
    // STATE carries JSON rather than a Sparkplug payload, so it has neither a message kind nor a
    // seq.
    EXPECT_EQ(on.kind, std::nullopt);
    EXPECT_FALSE(on.seq);
    ASSERT_TRUE(t.hosts.contains("h"));
    EXPECT_TRUE(t.hosts.at("h").online);
    EXPECT_EQ(t.hosts.at("h").timestamp, 1u);
    EXPECT_EQ(t.hosts.at("h").seen_at, now);

    // The order of the members is free and unknown ones are skipped. A host that goes offline
    // counts as a problem, though the message itself is well formed.
    auto off = feed(host, text(R"({"timestamp": 2, "online": false, "extra": [1]})"));
    EXPECT_EQ(off.summary, "STATE h · offline");
    EXPECT_TRUE(off.problem);
    EXPECT_FALSE(t.hosts.at("h").online);

    // Payloads that are JSON but no valid STATE. The timestamp has to be a whole number from 0
    // that fits 64 bits: 18446744073709551616 is 2^64, one too many.
    struct Case {
        const char* payload;
        const char* summary;
    } refused[] = {
        {R"({"timestamp": 2})", "STATE h · no boolean \"online\""},
        {"true", "STATE h · no boolean \"online\""},
        {R"({"online": 1, "timestamp": 2})", "STATE h · no boolean \"online\""},
        {R"({"online": true, "timestamp": -1})", "STATE h · no number \"timestamp\""},
        {R"({"online": true, "timestamp": 1.5})", "STATE h · no number \"timestamp\""},
        {R"({"online": true, "timestamp": 18446744073709551616})", "STATE h · no number \"timestamp\""},
        {R"({"online": true})", "STATE h · no number \"timestamp\""},
    };
    for (const auto& c : refused) {
        auto o = feed(host, text(c.payload));
        EXPECT_EQ(o.summary, c.summary) << c.payload;
        EXPECT_TRUE(o.problem);
    }
    auto junk = feed(host, text("abc"));
    EXPECT_TRUE(junk.summary.starts_with("STATE h · not JSON: ")) << junk.summary;
    EXPECT_TRUE(junk.problem);
    // The text starts with a complete, valid STATE that says online, so a parser that stopped
    // there would switch the host, which is offline at this point.
    auto trailing = feed(host, text(R"({"online": true, "timestamp": 1} x)"));
    EXPECT_TRUE(trailing.summary.starts_with("STATE h · not JSON: ")) << trailing.summary;
    EXPECT_FALSE(t.hosts.at("h").online) << "refused payloads leave the host as it was";

    // An empty STATE removes the host's entry instead of marking it offline.
    auto cleared = feed(host, {});
    EXPECT_EQ(cleared.summary, "STATE h · cleared");
    EXPECT_FALSE(cleared.problem);
    EXPECT_TRUE(t.hosts.empty());
}

TEST_F(Tracker, AnOlderHostStateLeavesTheNewerOne) {
    const auto host = SparkplugTopic::state("h");
    // Doubled braces stand for literal ones in a fmt string, and a bool prints as true or false,
    // which is what JSON needs.
    const auto state = [](bool online, int timestamp) {
        return text(fmt::format(R"({{"online": {}, "timestamp": {}}})", online, timestamp));
    };
    // Only a strictly older timestamp is ignored: with 2 and then 2 the later arrival wins. The
    // summary of an ignored STATE names the state it carried, not the one held.
    const struct {
        const char* name;
        bool first_online;
        int first, second;
        bool online;  // after the second, of the opposite state
        std::uint64_t timestamp;
        std::string summary;
        bool problem;
    } cases[] = {
        {"a late will", true, 2, 1, true, 2, "STATE h · offline · older than the STATE held (2), ignored", false},
        {"a late birth", false, 5, 4, false, 5, "STATE h · online · older than the STATE held (5), ignored", false},
        {"the same timestamp", true, 2, 2, false, 2, "STATE h · offline", true},
        {"a newer one", true, 2, 3, false, 3, "STATE h · offline", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a case would be judged against the host left by the one before: the second
        // leaves timestamp 5, and the third, with 2, would be ignored as older.
        t.hosts.clear();
        feed(host, state(c.first_online, c.first));
        const auto second = feed(host, state(!c.first_online, c.second));
        EXPECT_EQ(second.summary, c.summary);
        EXPECT_EQ(second.problem, c.problem) << "an ignored STATE says nothing of the host";
        ASSERT_TRUE(t.hosts.contains("h"));
        EXPECT_EQ(t.hosts.at("h").online, c.online);
        EXPECT_EQ(t.hosts.at("h").timestamp, c.timestamp);
    }
}

// Five pushes into three places leave the last three, with the oldest at the front.
TEST(PushBounded, DropsTheOldestFirst) {
    std::deque<int> d;
    for (int i = 0; i < 5; ++i) push_bounded(d, i, 3);
    EXPECT_EQ(d, (std::deque<int>{2, 3, 4}));
}

}  // namespace
