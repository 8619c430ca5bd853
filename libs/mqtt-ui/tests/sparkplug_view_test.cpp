// The Sparkplug page's rows, selection and banners, the map checks of metric entries, importing the
// births into a map and saving it, and the tag reads of metrics, from a tracker fed births, deaths and a gap as a session receives them.
#include <mqtt_ui/proto/tag_read.hpp>
#include <mqtt_ui/topic_maps/actions.hpp>
#include <mqtt_ui/topic_maps/check.hpp>
#include <mqtt_ui/topic_maps/page.hpp>
#include <mqtt_ui/sparkplug/banners.hpp>
#include <mqtt_ui/sparkplug/page.hpp>

#include <mqtt_core/sparkplug/pb_writer.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

namespace {

namespace spv = mqtt_ui::sparkplug;
using mqtt_core::sparkplug::MessageType;
using mqtt_core::sparkplug::Metric;
using mqtt_core::sparkplug::Payload;
using mqtt_core::sparkplug::SparkplugTopic;
using TV = mqtt_core::sparkplug::TypedValue;
namespace dt = mqtt_core::sparkplug::datatype;
using Bytes = std::vector<std::uint8_t>;

// Encoded Sparkplug messages are fed to a session's tracker, and the tests check what banners,
// grid rows, map checks and tag reads make of them. payload() and nbirth() produce the bytes; the
// fixture's birth and death helpers add the topic and pass both through feed() into observe().
// Sequence numbers have to go on from the node's birth at 0, because a jump is itself recorded as
// a gap. Arrival times are offsets from the fixture's clock and the current time is passed
// separately, which makes the ages in the expected texts exact. The later tests edit, save and
// draw topic maps.
Bytes payload(std::vector<Metric> metrics, std::optional<std::uint64_t> seq) {
    Payload p;
    p.timestamp = 1000;
    p.metrics = std::move(metrics);
    p.seq = seq;
    return mqtt_core::sparkplug::pb::encode_payload(p);
}

// Without bd_seq the bdSeq metric is left out altogether, which is how a node with an unknown
// bdSeq is made. The message's own seq is always 0, as a birth restarts the sequence. 21.5 has an
// exact float form, so it can be compared as a double later.
Bytes nbirth(std::optional<std::int64_t> bd_seq) {
    std::vector<Metric> m{Metric::make("temp", dt::Float, {TV::Float{21.5f}})};
    if (bd_seq) m.insert(m.begin(), Metric::make("bdSeq", dt::Int64, {TV::Int{*bd_seq}}));
    return payload(std::move(m), 0);
}

// The test framework builds a new fixture for each test, so each starts with an empty session. The
// clock does not move by itself: a test adds its offsets to it.
class Sparkplug : public testing::Test {
protected:
    mqtt_engine::ConnState session;
    std::uint64_t clock = 1'700'000'000'000;

    // Reaches the tracker alone. The session's topic table and packet log stay empty, so a test
    // that needs topics fills them in itself.
    void feed(const SparkplugTopic& topic, const Bytes& bytes, std::uint64_t at) { session.sparkplug.observe(topic, bytes, at); }
    void node_birth(std::string edge, std::optional<std::int64_t> bd_seq, std::uint64_t at) {
        feed(SparkplugTopic::node("plant", MessageType::NBirth, std::move(edge)), nbirth(bd_seq), at);
    }
    // The caller supplies seq and has to continue the numbering of the edge node, which all of its
    // devices share.
    void device_birth(std::string edge, std::string device, std::uint64_t seq, std::uint64_t at) {
        feed(SparkplugTopic::device("plant", MessageType::DBirth, std::move(edge), std::move(device)),
             payload({Metric::make("pressure", dt::Double, {TV::Double{2.5}})}, seq), at);
    }
    // A device's death has no metrics but still takes a number from its node's sequence, unlike
    // the NDEATH messages fed below, which carry none.
    void device_death(std::string edge, std::string device, std::uint64_t seq, std::uint64_t at) {
        feed(SparkplugTopic::device("plant", MessageType::DDeath, std::move(edge), std::move(device)), payload({}, seq), at);
    }
    // Makes a failed count readable by listing the banners that were found.
    std::vector<std::string> titles(std::int64_t now) {
        std::vector<std::string> out;
        for (const auto& b : spv::banners(session, now)) out.push_back(b.title);
        return out;
    }
};

TEST_F(Sparkplug, BannersFollowBirthsDeathsAndGaps) {
    node_birth("line-a", 3, clock);
    device_birth("line-a", "zeta", 1, clock + 1);
    device_birth("line-a", "alpha", 2, clock + 2);
    device_death("line-a", "zeta", 3, clock + 10'000);
    device_death("line-a", "alpha", 4, clock + 20'000);
    // seq 5 expected; 10 arrives: five lost, then one more lost later
    device_birth("line-a", "alpha", 10, clock + 30'000);
    node_birth("line-b", std::nullopt, clock);
    feed(SparkplugTopic::node("plant", MessageType::NDeath, "line-b"), payload({}, std::nullopt), clock + 40'000);
    // At this time zeta has been dead for 90 s and line-b for 60 s, and both round down to 1 min.
    const std::int64_t now = std::int64_t(clock) + 100'000;
    const auto list = spv::banners(session, now);
    ASSERT_EQ(list.size(), 3u) << testing::PrintToString(titles(now));
    EXPECT_EQ(list[0].title, "zeta: DDEATH 1 min ago.") << "alpha was born again";
    EXPECT_EQ(list[0].action, spv::Banner::Action::ShowDevice);
    // After seq 4 the tracker expects 5, and 10 arrives: 5, 6, 7, 8 and 9 are lost.
    EXPECT_EQ(list[1].title, "Sequence gap on line-a: 5 messages lost");
    EXPECT_EQ(list[1].kind, spv::banner_warning);
    EXPECT_EQ(list[2].title, "line-b is dead.");
    // The question mark stands for the bdSeq that neither line-b's birth nor its death carried.
    EXPECT_EQ(list[2].text, "The broker published its will, NDEATH bdSeq ?, 1 min ago. Every device metric below is stale until "
                            "the next NBIRTH.");
    // The gap was seen at clock + 30'000, so it is exactly 600'000 ms old here and the limit
    // itself already counts as old. In the list above it was 70 s old and a warning.
    EXPECT_EQ(spv::banners(session, std::int64_t(clock) + 30'000 + 600'000)[1].kind, spv::banner_notice)
        << "a gap ten minutes old is a notice";
}

TEST_F(Sparkplug, RetainedCommandsAndTheNeverBornNode) {
    session.sparkplug.nodes[{"plant", "ghost"}].edge_node_id = "ghost";  // offline, never born
    for (const char* t : {"spBv1.0/plant/DCMD/line-a/pump-1", "spBv1.0/plant/NCMD/line-a", "plant/other"}) {
        auto& e = session.topics[t];
        e.topic = t;
        // Sets both flags for the two commands and clears both for the plain topic, which must not
        // raise a banner.
        e.retained = e.retained_command = std::string_view(t) != "plant/other";
    }
    const auto list = spv::banners(session, std::int64_t(clock));
    // Two banners for the two commands; the node that was never born is not reported as dead.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].title, "Retained DCMD on line-a/pump-1.");
    EXPECT_EQ(list[1].title, "Retained NCMD on line-a.");
    EXPECT_EQ(list[1].text, "Sparkplug forbids retained commands: every time line-a reconnects, the broker replays it.");
    EXPECT_EQ(list[1].kind, spv::banner_error);
    // The target is the full topic, while the title shortens it to the node or device.
    EXPECT_EQ(list[1].target, "spBv1.0/plant/NCMD/line-a");
}

TEST_F(Sparkplug, RowsListOnlineDevicesFirstAndSelectionFallsBack) {
    session.sparkplug.hosts["scada"].online = true;
    node_birth("line-a", 1, clock);
    device_birth("line-a", "zeta", 1, clock);
    device_birth("line-a", "beta", 2, clock);
    device_birth("line-a", "alpha", 3, clock);
    device_death("line-a", "alpha", 4, clock);
    const auto rows = spv::rows(session.sparkplug);
    std::vector<std::string_view> names;
    for (const auto& r : rows) names.push_back(r.name);
    // Devices were born as zeta, beta, alpha, so the order shown is not that of arrival: the
    // living come first by name, then the dead alpha.
    EXPECT_EQ(names, (std::vector<std::string_view>{"scada", "line-a", "beta", "zeta", "alpha"}));
    // The count of 3 devices includes the dead one.
    EXPECT_EQ(spv::header_counts(session.sparkplug), "   1 edge node · 3 devices · primary host scada");

    std::optional<std::string> selected = "zeta";
    // Index 3 counts all rows, the host and the node included: scada 0, line-a 1, beta 2, zeta 3.
    EXPECT_EQ(spv::settle_selection(rows, selected), 3u);
    selected = "gone";
    // An unknown name falls back past the host in row 0 to the node in row 1, and the selection
    // itself is rewritten to match.
    EXPECT_EQ(spv::settle_selection(rows, selected), 1u) << "the first edge node";
    EXPECT_EQ(selected, "line-a");
}

TEST_F(Sparkplug, MapChecksOfMetricEntries) {
    node_birth("line-a", 1, clock);
    device_birth("line-a", "pump-1", 1, clock);
    namespace map = mqtt_ui::topic_maps;
    using Entry = mqtt_ui::topic_maps::Entry;
    const std::int64_t now = std::int64_t(clock) + 90'000;
    const auto check = [&](std::string topic, std::string metric) {
        // The entry has a metric name and no path, which makes it a metric entry. The last
        // assertion of this test uses the opposite form.
        return map::entry_check(&session, Entry{std::move(topic), std::move(metric), std::nullopt, "t", ""}, now);
    };
    EXPECT_EQ(check("spBv1.0/plant/DDATA/line-a/pump-1", "pressure"),
              (map::EntryCheck{"alias none · Double", "2.5", mqtt_ui::views::ValueClass::Number, map::CheckState::Ok}));
    EXPECT_EQ(check("spBv1.0/plant/NDATA/line-a", "temp").value_text, "21.5");
    // pump-2 was never born, yet it gets the same text as a born device that lacks the metric,
    // because its edge node is known.
    EXPECT_EQ(check("spBv1.0/plant/DDATA/line-a/pump-2", "pressure").detail,
              "No metric \"pressure\" in the DBIRTH of pump-2: the edge node does not publish it");
    // The edge node is looked at before the device: with edge-x unknown, the text speaks of the
    // missing NBIRTH and not of pump-1.
    EXPECT_EQ(check("spBv1.0/plant/DDATA/edge-x/pump-1", "pressure").detail, "no NBIRTH of edge-x seen on this session");
    EXPECT_EQ(check("spBv1.0/STATE/host", "pressure").detail, "spBv1.0/STATE/host is not a Sparkplug topic");
    device_death("line-a", "pump-1", 2, clock);
    // The death came at clock and now is 90 s later, so the text says 1 min. A stale value is a
    // warning and keeps its last text.
    const auto stale = check("spBv1.0/plant/DDATA/line-a/pump-1", "pressure");
    EXPECT_EQ(stale.state, map::CheckState::Warning);
    EXPECT_EQ(stale.detail, "DDEATH 1 min ago: last value is stale");
    EXPECT_EQ(stale.value_text, "2.5");
    // A null session is allowed and gives a text of its own.
    EXPECT_EQ(map::entry_check(nullptr, Entry{"a", std::nullopt, "$", "t", ""}, now).detail, "the broker is not connected");
}

TEST_F(Sparkplug, MapChecksAfterTheEdgeNodeDied) {
    node_birth("line-a", 1, clock);
    device_birth("line-a", "pump-1", 1, clock);
    device_birth("line-a", "pump-2", 2, clock);
    device_death("line-a", "pump-2", 3, clock);  // dead before its node: its own time of death counts
    // The will repeats the bdSeq 1 of the birth, which is how Sparkplug ties an NDEATH to the
    // session it ends.
    feed(SparkplugTopic::node("plant", MessageType::NDeath, "line-a"), payload({Metric::make("bdSeq", dt::Int64, {TV::Int{1}})}, std::nullopt),
         clock + 60'000);
    namespace map = mqtt_ui::topic_maps;
    using Entry = mqtt_ui::topic_maps::Entry;
    const std::int64_t now = std::int64_t(clock) + 150'000;
    struct Case {
        const char* topic;
        const char* metric;
        const char* detail;
        const char* value;
    };
    // Now is clock + 150'000. The node died at + 60'000, 90 s ago, and pump-1 takes over that
    // time. pump-2 died at clock, 150 s ago, so it says 2 min, though the text names NDEATH for it
    // as well.
    const Case cases[] = {
        {"spBv1.0/plant/NDATA/line-a", "temp", "NDEATH 1 min ago: last value is stale", "21.5"},
        {"spBv1.0/plant/DDATA/line-a/pump-1", "pressure", "NDEATH 1 min ago: last value is stale", "2.5"},
        {"spBv1.0/plant/DDATA/line-a/pump-2", "pressure", "NDEATH 2 min ago: last value is stale", "2.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        const auto check = map::entry_check(&session, Entry{c.topic, c.metric, std::nullopt, "t", ""}, now);
        EXPECT_EQ(check.state, map::CheckState::Warning);
        EXPECT_EQ(check.detail, c.detail);
        EXPECT_EQ(check.value_text, c.value) << "the last value stays";
    }
}

TEST_F(Sparkplug, TagReadsOfMetricsWithLivenessAndTheInjectedClock) {
    using halvex::Quality;
    node_birth("line-a", 1, clock);
    device_birth("line-a", "pump-1", 1, clock);
    // Reads the fixture's session by reference, so reads after a later death see it.
    const auto read = [&](std::string topic, std::string metric, std::int64_t now) {
        return mqtt_ui::proto::read_mqtt_tag(session, {std::move(topic), std::move(metric), std::nullopt}, now);
    };
    const std::int64_t now = std::int64_t(clock) + 90'000;
    const auto fresh = read("spBv1.0/plant/NDATA/line-a", "temp", now);
    // The metric is a Float on the wire but is read back as a double.
    EXPECT_EQ(fresh.value, halvex::TagValue(21.5));
    EXPECT_EQ(fresh.value_text, "21.5");
    EXPECT_EQ(fresh.quality, Quality::Good);
    // The time is that of arrival, not the 1000 which payload() writes as the message's timestamp.
    EXPECT_EQ(fresh.updated, std::int64_t(clock));
    EXPECT_EQ(read("spBv1.0/STATE/host-1", "temp", now).detail, "spBv1.0/STATE/host-1 is not a Sparkplug topic");
    // temp exists on the node, but a device's topic is answered from that device's own birth.
    EXPECT_EQ(read("spBv1.0/plant/DDATA/line-a/pump-1", "temp", now).detail, "temp is not in the DBIRTH of pump-1");
    EXPECT_EQ(read("spBv1.0/plant/DDATA/line-b/pump-1", "temp", now).detail, "no NBIRTH of line-b seen on this connection");

    device_death("line-a", "pump-1", 2, clock);
    const auto dead = read("spBv1.0/plant/DDATA/line-a/pump-1", "pressure", now);
    EXPECT_EQ(dead.value, halvex::TagValue(2.5)) << "the last value stays";
    EXPECT_EQ(dead.detail, "DDEATH 1 min ago: pump-1 is dead, its last value is stale");
    EXPECT_EQ(dead.quality, Quality::Uncertain);
    feed(SparkplugTopic::node("plant", MessageType::NDeath, "line-a"), payload({Metric::make("bdSeq", dt::Int64, {TV::Int{1}})}, std::nullopt),
         clock + 1000);
    // The node died at clock + 1000, so its age is 10'740'000 ms, or 179 min. One minute short of
    // three hours still reads 2 h.
    const auto node_dead = read("spBv1.0/plant/NDATA/line-a", "temp", std::int64_t(clock) + 1000 + 10'740'000);
    EXPECT_EQ(node_dead.detail, "NDEATH 2 h ago: line-a is dead, its last value is stale");
    EXPECT_TRUE(node_dead.stale);
}

TEST_F(Sparkplug, TagReadsNameTheWireFieldThatHeldTheValue) {
    struct Case {
        Metric metric;
        const char* raw;
    };
    // The raw text shows how a value travels, not what it means. Int32 -1 goes into an unsigned
    // 32-bit field and reads 4294967295. Floating-point values show their bytes lowest first, so
    // 1.0f, 0x3f800000, becomes 00 00 80 3f. Byte arrays show just their length.
    const Case cases[] = {
        {Metric::make("int", dt::Int32, {TV::Int{-1}}), "int_value 4294967295"},
        {Metric::make("long", dt::DateTime, {TV::DateTime{1'700'000'000'000}}), "long_value 1700000000000"},
        {Metric::make("float", dt::Float, {TV::Float{1.0f}}), "float_value 00 00 80 3f"},
        {Metric::make("double", dt::Double, {TV::Double{1.0}}), "double_value 00 00 00 00 00 00 f0 3f"},
        {Metric::make("bool", dt::Boolean, {TV::Boolean{false}}), "boolean_value false"},
        {Metric::make("text", dt::String, {TV::Text{"on, 2"}}), "string_value \"on, 2\""},
        {Metric::make("bytes", dt::Bytes, {TV::Bytes{{1, 2, 3}}}), "3 bytes"},
    };
    // The metrics are copied because the cases are still needed for the checks after the feed.
    std::vector<Metric> metrics;
    for (const Case& c : cases) metrics.push_back(c.metric);
    feed(SparkplugTopic::node("plant", MessageType::NBirth, "line-a"), payload(metrics, 0), clock);
    for (const Case& c : cases) {
        const auto read = mqtt_ui::proto::read_mqtt_tag(session, {"spBv1.0/plant/NDATA/line-a", *c.metric.name, std::nullopt},
                                                        std::int64_t(clock));
        // The fallback text lets a missing raw value fail with a readable message; reading an
        // empty optional directly would be undefined.
        EXPECT_EQ(read.raw.value_or("(none)"), c.raw) << *c.metric.name;
    }
}

// A metric the edge node flagged null has no value and says so; one that was never given anything
// has no value yet.
TEST_F(Sparkplug, TagReadsOfNullMetricsAndOfMetricsWithoutAValueYet) {
    using halvex::Quality;
    // Gives a metric a name and a type but no value, so is_null is all that separates a null from
    // a metric still waiting for its first value.
    const auto declared = [](std::string name, bool is_null) {
        Metric m;
        m.name = std::move(name);
        m.datatype = dt::Double;
        m.is_null = is_null;
        return m;
    };
    feed(SparkplugTopic::node("plant", MessageType::NBirth, "line-a"),
         payload({declared("born null", true), declared("declared only", false),
                  Metric::make("nulled later", dt::Double, {TV::Double{2.5}})},
                 0),
         clock);
    // This metric had 2.5 in the birth. The null must displace it, so that the read does not go on
    // showing the old number.
    feed(SparkplugTopic::node("plant", MessageType::NData, "line-a"), payload({declared("nulled later", true)}, 1), clock + 1000);
    struct Case {
        const char* metric;
        const char* problem;
    };
    const Case cases[] = {
        {"born null", "null (is_null)"},
        {"nulled later", "null (is_null)"},
        {"declared only", "declared only has no value yet"},
    };
    for (const Case& c : cases) {
        const auto read = mqtt_ui::proto::read_mqtt_tag(session, {"spBv1.0/plant/NDATA/line-a", c.metric, std::nullopt},
                                                        std::int64_t(clock) + 2000);
        EXPECT_EQ(read.detail.value_or("(none)"), c.problem) << c.metric;
        // Without a value the read gives a default string, not a zero that could pass for a
        // measurement. The quality is Idle, not the Uncertain of a dead source.
        EXPECT_EQ(read.value, halvex::TagValue(std::string())) << c.metric;
        EXPECT_EQ(read.quality, Quality::Idle) << c.metric;
        EXPECT_FALSE(read.stale) << c.metric << ": the node is alive";
    }
}

TEST_F(Sparkplug, ImportBirthsThenSaveAndRevert) {
    namespace map = mqtt_ui::topic_maps;
    node_birth("line-a", 1, clock);
    feed(SparkplugTopic::device("plant", MessageType::DBirth, "line-a", "pump-1"),
         payload({Metric::make("Outlet/Pressure bar", dt::Double, {TV::Double{1}}), Metric::make("temp", dt::Double, {TV::Double{2}})}, 1),
         clock);
    const hvx_test::TempDir dir;
    mqtt_ui::topic_maps::TopicMap m{.id = "plant", .name = "plant", .path = dir.path() / "plant.mqmap.yaml", .location = "~/plant.mqmap.yaml"};
    m.doc.broker = "plant-broker";
    // A path entry on the very topic the births will import from, to show that topic alone does
    // not make an entry a duplicate.
    m.doc.entries.push_back({"spBv1.0/plant/DDATA/line-a/pump-1", std::nullopt, "$.temp", "json.temp", ""});
    // Starts the map with no difference between the document and its saved copy.
    m.saved = m.doc;

    EXPECT_EQ(map::import_births(m, session).title, "2 entries imported") << "a path entry does not stop the metric's import";
    ASSERT_EQ(m.doc.entries.size(), 3u);
    // The tag joins device and metric with a dot; the dash, slash and blank inside the names
    // become underscores. Imported entries go after the one already there.
    EXPECT_EQ(m.doc.entries[1].tag, "pump_1.Outlet_Pressure_bar");
    EXPECT_TRUE(m.dirty);
    EXPECT_EQ(m.revision, 2u);
    // A second import finds both metrics present and adds none, so importing is repeatable.
    EXPECT_EQ(map::import_births(m, session).title, "Nothing to import");

    EXPECT_EQ(map::save_map(m, "Plant").title, "plant.mqmap.yaml saved");
    EXPECT_FALSE(m.dirty);
    EXPECT_EQ(hvx_core::read_file(*m.path).value_or(""), mqtt_ui::topic_maps::write_map(m.doc, "plant.mqmap.yaml", "Plant"));
    // Saving also renews the copy that a revert goes back to.
    EXPECT_EQ(m.saved, m.doc);

    m.doc.entries.pop_back();
    m.dirty = true;
    map::revert_map(m);
    // Back to three entries, the state of the last save, and not the single entry the map began
    // with.
    EXPECT_EQ(m.doc.entries.size(), 3u);
    EXPECT_FALSE(m.dirty);

    // The folder does not exist, so the write fails. Saving neither creates it nor clears the
    // dirty flag.
    m.path = dir.path() / "gone" / "plant.mqmap.yaml";
    m.dirty = true;
    const auto failed = map::save_map(m, "Plant");
    EXPECT_EQ(failed.title, "Not saved");
    EXPECT_FALSE(failed.body.empty());
    EXPECT_TRUE(m.dirty) << "the edits stay for another try";
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "gone"));

    // A map without a path has no file to write, yet saving it succeeds and clears the dirty flag.
    m.path.reset();
    EXPECT_EQ(map::save_map(m, "Plant").title, "plant.mqmap.yaml kept");
    EXPECT_FALSE(m.dirty);
}

TEST_F(Sparkplug, MapNotesCountProblemsNotWarnings) {
    namespace map = mqtt_ui::topic_maps;
    using Entry = mqtt_ui::topic_maps::Entry;
    const std::vector<Entry> entries{{"a", std::nullopt, "$", "t1", ""}, {"b", std::nullopt, "$", "t2", ""}};
    // With no session both entries get the warning that the broker is not connected.
    const auto offline = map::entry_checks(nullptr, entries, "c", 0, {});
    const auto notes = map::map_notes(entries, offline, "Plant");
    ASSERT_EQ(notes.size(), 5u);
    // Warnings still count as resolved, so the summary is Ok with 2 of 2. The warnings follow it
    // from index 2 on.
    EXPECT_EQ(notes[1], (std::pair<map::CheckState, std::string>{map::CheckState::Ok, "2 of 2 entries resolve on Plant"}));
    EXPECT_EQ(notes[2], (std::pair<map::CheckState, std::string>{map::CheckState::Warning, "t1: the broker is not connected"}));
    EXPECT_EQ(notes[4].second, "aliases are resolved from the births, never stored");

    // The finding names the same connection "c" and topic "a" as the check, and so replaces the
    // detail of the first entry. Title and text are joined as they are, hence the blank at the end
    // of "Values differ. ".
    const std::vector<mqtt_ui::proto::GatewayFinding> findings{{"c", "a", "Values differ. ", "The source reads 3.", std::nullopt}};
    const auto checked = map::entry_checks(&session, entries, "c", 0, findings);
    EXPECT_EQ(checked[0].detail, "Values differ. The source reads 3.");
    // Here the session exists but has no topic "b" either, which is a problem and not a warning,
    // so neither entry resolves.
    EXPECT_EQ(map::map_notes(entries, checked, "Plant")[1], (std::pair<map::CheckState, std::string>{map::CheckState::Warning, "0 of 2 entries resolve on Plant"}));
}

// Import from births reads the connection's session: without one the button is disabled and a
// click changes nothing; with one it imports the device's metrics.
TEST_F(Sparkplug, ImportFromBirthsWaitsForTheConnectionsSession) {
    namespace map = mqtt_ui::topic_maps;
    node_birth("line-a", 3, clock);
    device_birth("line-a", "pump-1", 1, clock + 1);
    // Same id as the map's broker below, so that the map and the session belong together.
    session.conn_id = "plant";
    for (const bool connected : {false, true}) {
        // Map, actions and view are new in each pass, so the first pass leaves nothing for the
        // second to count.
        std::vector<mqtt_ui::topic_maps::TopicMap> maps(1);
        maps[0].id = maps[0].name = "plant";
        maps[0].doc.broker = "plant";
        mqtt_engine::shared::State shared;
        // The births were fed before this point, so the session put here already holds them.
        if (connected) shared.conns.push_back(session);
        std::vector<mqtt_ui::store::Profile> profiles;
        std::vector<mqtt_ui::plugin::MqttAction> actions;
        std::set<std::string, std::less<>> shown;
        map::MapPage page{maps, profiles, shared, {}, 0, actions, shown};
        mqtt_ui::views::MapViewState view;
        tessel_ui::testing::Harness h;
        const auto draw = [&](tessel_ui::Ui& ui) { map::show(ui, page, "plant", view); };
        h.frame(draw);
        ASSERT_TRUE(h.item("Import from births")) << connected;
        EXPECT_EQ(h.item("Import from births")->sense == tessel_ui::Sense::Click, connected) << "enabled";
        // The click is made in both passes: a disabled button has to ignore it, not just look
        // disabled.
        h.click(h.rect("Import from births").centre(), draw);
        // One entry for pump-1's pressure; the bdSeq and temp of the node's birth add none.
        EXPECT_EQ(maps[0].doc.entries.size(), connected ? 1u : 0u) << connected;
        ASSERT_EQ(actions.size(), connected ? 1u : 0u) << connected;
        if (connected) {
            EXPECT_EQ(std::get<halvex::request::ShowToast>(actions[0]).title, "1 entries imported");
        }
    }
}

TEST_F(Sparkplug, CtrlSSavesTheMapPageOnlyWhileItHasEdits) {
    namespace map = mqtt_ui::topic_maps;
    const hvx_test::TempDir dir;
    std::vector<mqtt_ui::topic_maps::TopicMap> maps(1);
    maps[0].id = maps[0].name = "plant";
    maps[0].path = dir.path() / "plant.mqmap.yaml";
    // No profile or session has this name, which shows that saving needs no connection.
    maps[0].doc.broker = "gone";
    maps[0].doc.entries.push_back({"a", std::nullopt, "$", "t", ""});
    mqtt_engine::shared::State shared;
    std::vector<mqtt_ui::store::Profile> profiles;
    std::vector<mqtt_ui::plugin::MqttAction> actions;
    std::set<std::string, std::less<>> shown;
    map::MapPage page{maps, profiles, shared, {}, 0, actions, shown};
    mqtt_ui::views::MapViewState view;
    tessel_ui::testing::Harness h;
    const auto draw = [&](tessel_ui::Ui& ui) { map::show(ui, page, "plant", view); };
    // The key is pressed before the frame, and the page handles it while that frame is drawn.
    h.press_key(tessel_ui::Key::S, tessel_ui::mods::ctrl);
    h.frame(draw);
    EXPECT_FALSE(std::filesystem::exists(*maps[0].path)) << "nothing to save";
    EXPECT_TRUE(actions.empty());
    maps[0].dirty = true;
    // A dialog over the page has Ctrl+S to itself.
    const auto under_dialog = [&](tessel_ui::Ui& ui) {
        // The page is drawn first and still looks for the shortcut, so the dialog on top has to
        // keep the key from it.
        draw(ui);
        tessel_ui::testing::modal_over(ui);
    };
    // A frame with the dialog comes before the key press, so the dialog is already open when the
    // key arrives.
    h.frame(under_dialog);
    h.press_key(tessel_ui::Key::S, tessel_ui::mods::ctrl);
    h.frame(under_dialog);
    EXPECT_TRUE(maps[0].dirty) << "saved behind the dialog";
    EXPECT_FALSE(std::filesystem::exists(*maps[0].path));
    // Likewise a frame without the dialog comes first, so that the page has the keyboard again
    // before the key is pressed.
    h.frame(draw);
    h.press_key(tessel_ui::Key::S, tessel_ui::mods::ctrl);
    h.frame(draw);
    EXPECT_FALSE(maps[0].dirty);
    // With no profile to supply a display name, the broker's id is written in its place.
    EXPECT_EQ(hvx_core::read_file(*maps[0].path).value_or(""), mqtt_ui::topic_maps::write_map(maps[0].doc, "plant.mqmap.yaml", "gone"));
    EXPECT_TRUE(shown.contains("gone"));
}

}  // namespace
