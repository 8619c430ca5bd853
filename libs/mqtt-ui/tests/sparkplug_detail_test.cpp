// The Sparkplug inspector's detail of an edge node or device: its fact rows and metrics table as
// texts, the Template and DataSet sections of metrics decoded from real births through the engine's
// tracker, and frames of the Sparkplug page whose inspector asks for a Rebirth of exactly the node
// shown and opens nothing on a read-only connection.
#include <mqtt_ui/views/formatters.hpp>
#include <mqtt_ui/sparkplug/node_facts.hpp>
#include <mqtt_ui/sparkplug/inspector.hpp>
#include <mqtt_ui/sparkplug/page.hpp>
#include <mqtt_ui/views/text.hpp>

#include <mqtt_core/sparkplug/pb_writer.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <mqtt_core_testing/pb_builder.hpp>
#include "sparkplug_log.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace {

namespace sp = mqtt_core::sparkplug;
namespace spv = mqtt_ui::sparkplug;
using mqtt_ui::views::ValueClass;
using mqtt_ui::views::ValueText;
using pb_test::Pb;
using TV = sp::TypedValue;

// A fixed clock in milliseconds since the epoch. The tests write other moments as offsets from it,
// so ages and lags come out the same on every run: detail_now - 600'000 is ten minutes earlier.
constexpr std::int64_t detail_now = 1'766'844'060'000;

// Sets identity and birth state alone. The counters, the birth time, the metrics and the devices
// stay at their defaults, which the tests for missing values rely on.
mqtt_engine::EdgeNodeState node(std::string group, std::string id, bool born) {
    mqtt_engine::EdgeNodeState n;
    n.group_id = std::move(group);
    n.edge_node_id = std::move(id);
    n.born = born;
    return n;
}

// Keeps the two values apart: `birth` goes to the sample from the birth certificate and `latest`
// to the current one. Either may be nullopt, and the table then shows null in that column.
mqtt_engine::MetricState metric(std::string name, std::optional<std::uint64_t> alias, std::optional<sp::DataType> type,
                                std::optional<TV> birth, std::optional<TV> latest) {
    mqtt_engine::MetricState m;
    m.name = std::move(name);
    m.alias = alias;
    m.datatype = type;
    m.birth_sample.value = std::move(birth);
    m.current.value = std::move(latest);
    return m;
}

// A DDATA as the session's topic store keeps it: the payload's timestamp and its first metric's.
void put_data(mqtt_engine::ConnState& session, const std::string& topic, std::uint64_t sent, std::uint64_t read) {
    // The lag shown for a device is `sent` minus `read`, both in milliseconds. The payload goes
    // through the real encoder, because fact_rows has to decode the stored bytes to find the two
    // timestamps.
    sp::Payload p;
    p.timestamp = sent;
    sp::Metric m = sp::Metric::make("temp", sp::datatype::Float, {TV::Float{4.5f}});
    m.timestamp = read;
    p.metrics.push_back(m);
    auto& e = session.topics[topic];
    e.topic = topic;
    e.last = mqtt_engine::LastMessage{};
    e.last->payload = sp::pb::encode_payload(p);
}

// Reduces the rows to their captions, in order, so that a test can check which rows exist without
// spelling out their values.
std::vector<std::string> captions(const std::vector<spv::FactRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.caption);
    return out;
}

// Covers a node with everything known and one with nothing known. Both give the same four rows: an
// unknown value becomes a dash and does not remove its row.
TEST(SparkplugFacts, NodeRowsTellBirthCounterAndNext) {
    auto n = node("plant", "line-a", true);
    n.bd_seq = 4;
    n.last_seq = 17;
    n.next_seq = 18;
    n.birth = std::uint64_t(detail_now - 600'000);
    // The birth's own sequence number, 0, comes from this record and not from the node, whose
    // last_seq has already moved on to 17. Compare the tail of the Birth row with the seq row
    // below it.
    const auto birth = mqtt_ui_test::sparkplug_record("spBv1.0/plant/NBIRTH/line-a", sp::MessageType::NBirth, 0, 900, detail_now - 600'000);
    const auto rows = spv::fact_rows({n}, &birth, nullptr, "spBv1.0/plant/NDATA/line-a");
    // Each row holds caption, value, tail and an online flag. Only the State row sets the flag;
    // the others leave it nullopt, so the comparison also checks that no other row carries a
    // state.
    const std::vector<spv::FactRow> want{
        {"State", "\u25CF Online", "", true},
        {"Birth", mqtt_ui::views::format_date_time_ms(detail_now - 600'000), " \u00b7 seq 0", std::nullopt},
        {"bdSeq", "4", " \u00b7 NBIRTH and the registered NDEATH will carry the same value", std::nullopt},
        {"seq", "17", " \u00b7 next 18 \u00b7 one counter for the node and its devices", std::nullopt},
    };
    EXPECT_EQ(rows, want);

    // Neither a birth record nor a session is passed here, so fact_rows has to accept null for
    // both. The Birth row then loses its tail as well as its value, while the seq row keeps its
    // tail with a question mark for the next number.
    const auto unborn = node("plant", "line-b", false);
    const auto bare = spv::fact_rows({unborn}, nullptr, nullptr, "spBv1.0/plant/NDATA/line-b");
    const std::vector<spv::FactRow> dashes{
        {"State", "\u2620 Dead", "", false},
        {"Birth", "\u2014", "", std::nullopt},
        {"bdSeq", "\u2014", " \u00b7 NBIRTH and the registered NDEATH will carry the same value", std::nullopt},
        {"seq", "\u2014", " \u00b7 next ? \u00b7 one counter for the node and its devices", std::nullopt},
    };
    EXPECT_EQ(bare, dashes);
}

// The Lag row depends on the device's own birth state and on its stored data, while the online
// flag needs both the node and the device to be born. The last two cases separate the rules: a
// dead device loses the row, and a live device under a dead node keeps it but is offline.
TEST(SparkplugFacts, DeviceLagOnlyWhenItsDataTellsIt) {
    const std::string topic = "spBv1.0/plant/DDATA/line-a/pump";
    struct Case {
        const char* what;
        bool node_born, device_born;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> data;  // payload and first metric timestamps
        std::optional<std::string> lag;
        bool online;
    };
    // For the first case the lag is detail_now - (detail_now - 40) = 40 ms. Equal timestamps still
    // give a row, with 0 ms. A metric stamped later than its payload gives none; the timestamps
    // are unsigned, so a plain subtraction there would wrap to a huge number.
    const Case cases[] = {
        {"alive with both timestamps", true, true, std::pair{std::uint64_t(detail_now), std::uint64_t(detail_now - 40)}, "40 ms", true},
        {"zero lag", true, true, std::pair{std::uint64_t(detail_now), std::uint64_t(detail_now)}, "0 ms", true},
        {"metric read after the payload was sent", true, true, std::pair{std::uint64_t(detail_now - 40), std::uint64_t(detail_now)}, std::nullopt, true},
        {"no data yet", true, true, std::nullopt, std::nullopt, true},
        {"dead device", true, false, std::pair{std::uint64_t(detail_now), std::uint64_t(detail_now - 40)}, std::nullopt, false},
        {"alive device of a dead node", false, true, std::pair{std::uint64_t(detail_now), std::uint64_t(detail_now - 40)}, "40 ms", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto n = node("plant", "line-a", c.node_born);
        mqtt_engine::DeviceState d;
        d.device_id = "pump";
        d.born = c.device_born;
        mqtt_engine::ConnState session;
        // Without data the session's topic store stays empty, so this case covers a topic that is
        // not found as well as a value that is missing.
        if (c.data) put_data(session, topic, c.data->first, c.data->second);
        const auto rows = spv::fact_rows({n, &d}, nullptr, &session, topic);
        // Stops the test before rows[0] is read. The exact captions are compared further down, and
        // that comparison does not end the test on failure.
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(rows[0].online, c.online);
        if (c.lag) {
            // Checks the whole list of captions, so a bdSeq or seq row that slipped in for a
            // device fails here even though the lag itself is right.
            EXPECT_EQ(captions(rows), (std::vector<std::string>{"State", "Birth", "Lag"})) << "no bdSeq or seq rows for a device";
            EXPECT_EQ(rows[2].value, *c.lag);
            EXPECT_EQ(rows[2].tail, " \u00b7 the source read \u2192 DDATA published");
        } else {
            EXPECT_EQ(captions(rows), (std::vector<std::string>{"State", "Birth"}));
        }
    }
    // The topic is present and has a last message, but its bytes do not decode: a protobuf field
    // number of 0 is invalid. The device is born, so only the payload can be what hides the Lag
    // row.
    mqtt_engine::ConnState broken;
    broken.topics[topic].last = mqtt_engine::LastMessage{};
    broken.topics[topic].last->payload = {0x00, 0x01};
    auto n = node("plant", "line-a", true);
    mqtt_engine::DeviceState d;
    d.born = true;
    EXPECT_EQ(spv::fact_rows({n, &d}, nullptr, &broken, topic).size(), 2u) << "a payload that is not Sparkplug B hides the row";
}

// The notice carries two independent times. The time of death falls back to now when unknown. The
// age of the values is taken from the last message, else the birth, else the death. The steps
// below fill these in one after another, so their order matters.
TEST(SparkplugFacts, DeadNoticeNamesDeathAndTheAgeOfTheValues) {
    auto n = node("plant", "line-a", true);
    mqtt_engine::DeviceState d;
    d.born = true;
    EXPECT_FALSE(spv::dead_notice({n, &d}, detail_now)) << "alive";
    EXPECT_FALSE(spv::dead_notice({n}, detail_now)) << "a node has no dead notice";
    d.born = false;
    // Builds the whole expected sentence from the two parts that vary, so each check below shows
    // only the death time and the age.
    const auto text = [](std::int64_t death, std::string_view age) {
        return " at " + mqtt_ui::views::format_time_ms(death) + ". The values below are what the edge node last published " + std::string(age) +
               " ago; a reader must treat them as stale, not as the value now.";
    };
    EXPECT_EQ(spv::dead_notice({n, &d}, detail_now), text(detail_now, "0 s")) << "nothing known: now, and no age";
    // Ages are cut down to whole minutes: 130'000 ms is 2 min 10 s and reads as 2 min.
    d.death = std::uint64_t(detail_now - 130'000);
    EXPECT_EQ(spv::dead_notice({n, &d}, detail_now), text(detail_now - 130'000, "2 min")) << "the death is the last thing known";
    // The age now counts from the birth, 600'000 ms or 10 min ago, although the death is more
    // recent. The death time in the sentence stays the same.
    d.birth = std::uint64_t(detail_now - 600'000);
    EXPECT_EQ(spv::dead_notice({n, &d}, detail_now), text(detail_now - 130'000, "10 min"));
    d.last_message = std::uint64_t(detail_now - 180'000);
    EXPECT_EQ(spv::dead_notice({n, &d}, detail_now), text(detail_now - 130'000, "3 min")) << "the last message wins over the birth";
}

// The alias, the datatype and each of the two values can be missing on its own, and each has its
// own placeholder: a dash, a question mark and null.
TEST(SparkplugMetricsTable, BirthBesideLatestAndStaleness) {
    // In the last metric the value is a Double under a Float datatype. The table takes the type
    // name from the datatype and the text from the value held, so 0.1 is printed at double
    // precision, without the extra digits that a float widened to double would show.
    const std::vector<mqtt_engine::MetricState> metrics{
        metric("temp", 1, sp::datatype::Float, TV{TV::Float{4.5f}}, TV{TV::Float{5.25f}}),
        metric("door_open", std::nullopt, sp::datatype::Boolean, TV{TV::Boolean{false}}, TV{TV::Boolean{true}}),
        metric("label", 7, std::nullopt, TV{TV::Text{"a"}}, std::nullopt),
        metric("count", 2, sp::datatype::Int32, TV{TV::Int{-3}}, TV{TV::Int{12}}),
        metric("raw", 3, sp::datatype::Float, std::nullopt, TV{TV::Double{0.1}}),
    };
    const std::vector<spv::MetricTableRow> want{
        {"temp", "1", "Float", {"4.5", ValueClass::Number}, {"5.25", ValueClass::Number}},
        {"door_open", "\u2014", "Boolean", {"false", ValueClass::Bool}, {"true", ValueClass::Bool}},
        {"label", "7", "?", {"\"a\"", ValueClass::Text}, {"null", ValueClass::Null}},
        {"count", "2", "Int32", {"-3", ValueClass::Number}, {"12", ValueClass::Number}},
        {"raw", "3", "Float", {"null", ValueClass::Null}, {"0.1", ValueClass::Number}},
    };
    EXPECT_EQ(spv::metric_table_rows(metrics), want);
    EXPECT_TRUE(spv::metric_table_rows({}).empty());

    auto alive = node("plant", "line-a", true);
    auto dead = node("plant", "line-b", false);
    // `down` is left at its defaults, which count as not born. A device is fresh only when it and
    // its node are both born, so each of the two is dead once below.
    mqtt_engine::DeviceState up, down;
    up.born = true;
    EXPECT_FALSE(spv::sender_stale({alive}));
    EXPECT_FALSE(spv::sender_stale({alive, &up}));
    EXPECT_TRUE(spv::sender_stale({alive, &down}));
    EXPECT_TRUE(spv::sender_stale({dead, &up})) << "a dead node makes its devices stale too";
}

// The node's metrics after an NBIRTH carrying `metrics` went through the engine's tracker.
std::vector<mqtt_engine::MetricState> born_with(std::vector<sp::Metric> metrics) {
    // Encoding the payload and letting the tracker observe it means the sections are tested on
    // what the engine decodes and stores, not on hand-made state. An NBIRTH that the tracker did
    // not file under plant and line-a makes at() throw, so a test cannot go on with an empty list
    // by mistake. The metrics are returned as a copy, since the tracker ends with this function.
    sp::Payload p;
    p.seq = 0;
    p.timestamp = std::uint64_t(detail_now);
    p.metrics.push_back(sp::Metric::make("bdSeq", sp::datatype::Int64, {TV::Int{0}}));
    for (auto& m : metrics) p.metrics.push_back(std::move(m));
    mqtt_engine::SparkplugTracker tracker;
    const auto topic = sp::SparkplugTopic::parse("spBv1.0/plant/NBIRTH/line-a");
    tracker.observe(*topic, sp::pb::encode_payload(p), std::uint64_t(detail_now));
    return tracker.nodes.at({"plant", "line-a"}).metrics;
}

// Takes the value as it is, so a Template or DataSet can carry bytes built by hand, including ones
// that do not decode.
sp::Metric raw_metric(std::string name, sp::DataType type, sp::MetricValue value) {
    sp::Metric m;
    m.name = std::move(name);
    m.datatype = type;
    m.value = std::move(value);
    return m;
}

// One DataSet cell holding an integer: field 1 of a cell is its int_value. The number is unsigned
// on the wire, and the column's type decides how it is read.
Pb element_int(std::uint32_t v) { return Pb{}.u(1, v); }

// Builds the nested messages field by field to reach shapes a normal writer would avoid: missing
// names, an unknown type code, a null member and rows shorter than the columns.
TEST(SparkplugValueSections, TemplatesAndDataSetsFromARealBirth) {
    Pb param;
    // 200 does not fit a signed 8-bit integer. Read as Int8 it becomes 200 - 256 = -56, which the
    // parameters are expected to show.
    param.str(1, "max").u(2, sp::datatype::Int8).u(3, 200);
    Pb odd_param;
    odd_param.u(2, 99).u(3, 1);  // no name, a type code past the schema
    Pb t;
    t.str(1, "V2")
        .msg(2, Pb{}.str(1, "speed").u(4, sp::datatype::Int32).u(10, 7))
        .msg(2, Pb{}.str(1, "state").u(4, sp::datatype::String).u(7, 1))  // marked null
        .msg(2, Pb{}.u(10, 3))                                              // neither name nor datatype
        .msg(3, param)
        .msg(3, odd_param)
        .str(4, "Motor");
    // The first cell holds 255 in an Int8 column and is expected as -1. The second is a string
    // cell, field 6.
    Pb row1, row2;
    row1.msg(1, element_int(255)).msg(1, Pb{}.str(6, "on"));
    row2.msg(1, element_int(1));  // shorter than the columns
    Pb ds;
    // Three columns are declared, but only two names and two types are given, so the third exists
    // by the count alone.
    ds.u(1, 3).str(2, "a").str(2, "b").ld(3, {sp::datatype::Int8, sp::datatype::String}).msg(4, row1).msg(4, row2);

    // The Float between the two must leave no section behind and must not disturb the order of the
    // others.
    const auto metrics = born_with({raw_metric("pump", sp::datatype::Template, sp::TemplateValue{t.bytes}),
                                    sp::Metric::make("temp", sp::datatype::Float, {TV::Float{1}}),
                                    raw_metric("table", sp::datatype::DataSet, sp::DatasetValue{ds.bytes})});
    const auto sections = spv::value_sections(metrics);
    ASSERT_EQ(sections.size(), 2u) << "one per Template or DataSet metric, in birth order";

    const auto* tpl = std::get_if<spv::TemplateSection>(&sections[0]);
    ASSERT_TRUE(tpl);
    EXPECT_EQ(tpl->title, "pump");
    // The kind line writes the version "V2" as "v2", with a single v, while the section's version
    // field keeps the text as it was sent. The count of 3 includes the member marked null and the
    // one without a name.
    EXPECT_EQ(tpl->kind, "Template Motor v2 \u00b7 3 metrics");
    EXPECT_EQ(tpl->version, "V2");
    EXPECT_EQ(tpl->definition, "Motor");
    EXPECT_EQ(tpl->parameters, (std::vector<spv::TemplateRow>{{"max", "Int8", {"-56", ValueClass::Number}},
                                                               {"no name", "?", {"1", ValueClass::Number}}}));
    EXPECT_EQ(tpl->members, (std::vector<spv::TemplateRow>{{"speed", "Int32", {"7", ValueClass::Number}},
                                                            {"state", "String", {"null", ValueClass::Null}},
                                                            {"no name", "?", {"3", ValueClass::Number}}}));

    const auto* table = std::get_if<spv::DataSetSection>(&sections[1]);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->title, "table");
    EXPECT_EQ(table->summary, "DataSet 3 columns \u00d7 2 rows");
    // An unnamed column is called by its index from 0, so the third column reads "column 2". With
    // no type either, nothing follows the name.
    EXPECT_EQ(table->headers, (std::vector<std::string>{"a \u00b7 Int8", "b \u00b7 String", "column 2"}))
        << "three declared, two named, two typed";
    ASSERT_EQ(table->rows.size(), 2u);
    EXPECT_EQ(table->rows[0], (std::vector<ValueText>{{"-1", ValueClass::Number}, {"\"on\"", ValueClass::Text}, {"null", ValueClass::Null}}));
    // The row had one cell. The missing ones are filled with null so that each row lines up with
    // the headers.
    EXPECT_EQ(table->rows[1], (std::vector<ValueText>{{"1", ValueClass::Number}, {"null", ValueClass::Null}, {"null", ValueClass::Null}}));
    EXPECT_FALSE(table->more);
}

// Three DataSets around the limit of fifty rows, and the singular and plural of both words in the
// summary.
TEST(SparkplugValueSections, DataSetSizesAndSuffixes) {
    Pb big;
    big.u(1, 1).str(2, "n").ld(3, {sp::datatype::UInt32});
    for (std::uint32_t i = 0; i < 1'234; ++i) big.msg(4, Pb{}.msg(1, element_int(i)));
    Pb one;
    // No column count is sent here. The single name is enough to make one column.
    one.str(2, "only").msg(4, Pb{}.msg(1, element_int(5)));
    Pb none;  // rows but no columns
    // One row with a cell and 51 empty ones make 52 rows. The cell does not create a column by
    // itself.
    none.msg(4, Pb{}.msg(1, element_int(5)));
    for (int i = 0; i < 51; ++i) none.msg(4, Pb{});
    const auto metrics = born_with({raw_metric("big", sp::datatype::DataSet, sp::DatasetValue{big.bytes}),
                                    raw_metric("one", sp::datatype::DataSet, sp::DatasetValue{one.bytes}),
                                    raw_metric("none", sp::datatype::DataSet, sp::DatasetValue{none.bytes})});
    const auto sections = spv::value_sections(metrics);
    ASSERT_EQ(sections.size(), 3u);
    const auto& b = std::get<spv::DataSetSection>(sections[0]);
    EXPECT_EQ(b.summary, "DataSet 1 column \u00d7 1234 rows");
    EXPECT_EQ(b.rows.size(), 50u) << "the first fifty rows";
    EXPECT_EQ(b.rows.back(), (std::vector<ValueText>{{"49", ValueClass::Number}}));
    // 1234 - 50 = 1,184. This text groups its digits by thousands, whereas the summary does not.
    EXPECT_EQ(b.more, "1,184 more rows");
    const auto& o = std::get<spv::DataSetSection>(sections[1]);
    EXPECT_EQ(o.summary, "DataSet 1 column \u00d7 1 row");
    EXPECT_EQ(o.headers, std::vector<std::string>{"only"}) << "untyped: the name alone";
    EXPECT_FALSE(o.more);
    const auto& z = std::get<spv::DataSetSection>(sections[2]);
    EXPECT_EQ(z.summary, "DataSet 0 columns \u00d7 52 rows");
    EXPECT_TRUE(z.headers.empty());
    EXPECT_TRUE(z.rows.empty()) << "no table without columns";
    // The count is taken from the limit of fifty, not from the rows drawn: 52 - 50 = 2, although
    // no row is drawn here.
    EXPECT_EQ(z.more, "2 more rows") << "its rows still count";

    // These bytes do not decode as a DataSet. The metric stays in the birth, but value_sections
    // leaves it out and does not show an empty table.
    sp::Metric broken = raw_metric("broken", sp::datatype::DataSet, sp::DatasetValue{{0x00}});
    EXPECT_TRUE(spv::value_sections(born_with({broken})).empty()) << "a DataSet that does not decode stays bytes: no section";
}

// The declared count comes from the sender and can be far beyond what the payload fills, so
// headers must not be made from it without a limit. Columns that have a name, a type or a cell are
// drawn, then at most eight more declared ones, and the rest are only counted.
TEST(SparkplugValueSections, DeclaredColumnsPastTheFilledOnesAreCounted) {
    Pb named;  // a hundred declared, one named, one typed, a row of three cells
    // The row's three cells fill more columns than the one name or the one type. 3 + 8 = 11
    // headers are drawn, and 100 - 11 = 89 remain.
    named.u(1, 100).str(2, "a").ld(3, {sp::datatype::Int8}).msg(4, Pb{}.msg(1, element_int(1)).msg(1, element_int(2)).msg(1, element_int(3)));
    Pb eleven;  // just past the few declared columns drawn
    // 3 named + 8 more = 11, exactly the declared count, so nothing is left over and more_columns
    // is nullopt.
    eleven.u(1, 11).str(2, "a").str(2, "b").str(2, "c");
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string summary;
        std::size_t headers;
        std::optional<std::string> more_columns;
    } cases[] = {
        {"the largest count a varint holds, nothing else",
         {0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01},
         "DataSet 18446744073709551615 columns \u00d7 0 rows",
         8,
         "18,446,744,073,709,551,607 more columns"},
        {"a hundred declared, three filled by the row", named.bytes, "DataSet 100 columns \u00d7 1 row", 11, "89 more columns"},
        {"eleven declared, three named", eleven.bytes, "DataSet 11 columns \u00d7 0 rows", 11, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sections = spv::value_sections(born_with({raw_metric("wide", sp::datatype::DataSet, sp::DatasetValue{c.bytes})}));
        ASSERT_EQ(sections.size(), 1u);
        const auto& t = std::get<spv::DataSetSection>(sections[0]);
        EXPECT_EQ(t.summary, c.summary) << "the summary keeps the declared count";
        ASSERT_EQ(t.headers.size(), c.headers);
        // The headers end with an unnamed column, so its text gives away the index: with 11
        // headers it is "column 10".
        EXPECT_EQ(t.headers.back(), fmt::format("column {}", c.headers - 1));
        // The row of three cells has to be padded to 11, or its cells would not match the headers.
        for (const auto& row : t.rows) EXPECT_EQ(row.size(), c.headers) << "one cell per header";
        EXPECT_EQ(t.more_columns, c.more_columns);
    }
}

// The node has two metrics and the device none, so a device that borrowed its node's count would
// read "2 metrics". The topic is the one that carries data, NDATA for a node and DDATA for a
// device.
TEST(SparkplugInspectorTexts, NodeAndDeviceSelections) {
    auto n = node("plant", "line-a", true);
    n.metrics = {metric("a", 1, 9, std::nullopt, std::nullopt), metric("b", 2, 9, std::nullopt, std::nullopt)};
    mqtt_engine::DeviceState d;
    d.device_id = "pump-1";
    EXPECT_EQ(spv::inspector_texts({n}), (spv::InspectorTexts{"line-a", "edge node", "spBv1.0/plant/NDATA/line-a", "2 metrics"}));
    EXPECT_EQ(spv::inspector_texts({n, &d}),
              (spv::InspectorTexts{"pump-1", "device of line-a", "spBv1.0/plant/DDATA/line-a/pump-1", "0 metrics"}))
        << "the device's own birth metrics";
}

// Group, node and device together identify a row. The bare name "edge" or "pump" fits one row in
// each group, which is why a selection by name alone can only mean the first.
TEST(SparkplugSelection, RowKeysTellTwoGroupsApart) {
    mqtt_engine::SparkplugTracker tracker;
    for (const char* group : {"A", "B"}) {
        auto& n = tracker.nodes[{group, "edge"}];
        // The assignment replaces the whole node, so the device has to be added after it.
        n = node(group, "edge", true);
        n.devices["pump"].device_id = "pump";
        n.devices["pump"].born = true;
    }
    const auto list = spv::rows(tracker);
    // The order is A/edge, A/edge/pump, B/edge, B/edge/pump. The indexes expected below refer to
    // this list.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(spv::row_key(list[2]), "B/edge");
    EXPECT_EQ(spv::row_key(list[3]), "B/edge/pump");
    std::optional<std::string> selected = "B/edge/pump";
    // settle_selection returns the row's index and may also rewrite `selected`, so both are
    // checked.
    EXPECT_EQ(spv::settle_selection(list, selected), 3u);
    EXPECT_EQ(selected, "B/edge/pump") << "a key stays a key";
    selected = "B/edge";
    EXPECT_EQ(spv::settle_selection(list, selected), 2u);
    selected = "pump";
    EXPECT_EQ(spv::settle_selection(list, selected), 1u) << "a bare name takes the first row of that name";
    selected = "C/edge";
    EXPECT_EQ(spv::settle_selection(list, selected), 0u) << "a key of a node gone: the first edge node";
    // The lost key is replaced by the bare name of the row that was chosen, and no longer names
    // group C.
    EXPECT_EQ(selected, "edge");
}

// The Sparkplug page of two groups that each have an edge node "edge", B's with a Template metric.
// A node of a third group sorts first, so the page header's own Rebirth button names that one.
struct Page {
    mqtt_ui::store::Profile profile;
    mqtt_engine::ConnState session;
    mqtt_engine::shared::State shared;
    std::vector<mqtt_ui::plugin::MqttAction> actions;
    mqtt_ui::views::SparkplugViewState state;
    tessel_ui::testing::Harness harness;

    Page() {
        profile.id = "line-1";
        profile.safety = mqtt_ui::store::Safety::Live;
        session.conn_id = profile.id;
        session.status.value = mqtt_engine::SessionStatus::Up{};
        // Group "0" sorts before "A" and "B".
        session.sparkplug.nodes[{"0", "cell"}] = node("0", "cell", true);
        for (const char* group : {"A", "B"}) session.sparkplug.nodes[{group, "edge"}] = node(group, "edge", true);
        auto& b = session.sparkplug.nodes.at({"B", "edge"});
        // One member and one parameter, so each of the Template's two tables has a row 0 for the
        // frame tests to look for.
        Pb t;
        t.str(1, "1").msg(2, Pb{}.str(1, "speed").u(4, sp::datatype::Int32).u(10, 7)).msg(3, Pb{}.str(1, "max").u(2, 3).u(3, 9));
        b.metrics = born_with({raw_metric("motor", sp::datatype::Template, sp::TemplateValue{t.bytes})});
        // The device is never marked born, so it is dead under a live node. It has a single metric
        // and no Template, which tells its table apart from the node's.
        auto& pump = b.devices["pump"];
        pump.device_id = "pump";
        pump.death = std::uint64_t(detail_now - 5'000);
        pump.metrics = {metric("temp", 1, sp::datatype::Float, TV{TV::Float{4}}, TV{TV::Float{5}})};
        // A message of B's node with sequence number 4 and packet number 77. The click on the
        // sequence table is expected to open the packet by that second number.
        session.packets.push_back(mqtt_ui_test::sparkplug_record("spBv1.0/B/NDATA/edge", sp::MessageType::NData, 4, 77, detail_now - 1'000));
    }
    // Built anew for each frame, so a change a test makes to the profile or the session shows in
    // the next one. It points into this object, which therefore has to outlive the frame.
    mqtt_ui::views::PageContext page() { return {shared, profile, {}, actions, &session, detail_now, mqtt_ui::plugin::PayloadNotation::Decoded}; }
    // Draws twice, since an immediate-mode layout can depend on sizes measured in the frame
    // before. click() needs this to have run, as it looks up where an item was drawn.
    void frames() {
        const auto draw = [&](tessel_ui::Ui& ui) { spv::show(ui, page(), state); };
        harness.frame(draw);
        harness.frame(draw);
    }
    void click(std::string_view id) {
        // Drops what earlier frames and clicks queued, so queued() afterwards tells only what this
        // click caused.
        actions.clear();
        harness.click(harness.rect(id).centre(), [&](tessel_ui::Ui& ui) { spv::show(ui, page(), state); });
    }
    template <class A>
    std::vector<A> queued() const {
        // Picks the actions of one type out of the queue, in their order, and copies them, so the
        // result stays valid when a later click clears the queue.
        std::vector<A> out;
        for (const auto& a : actions)
            if (const auto* got = std::get_if<A>(&a)) out.push_back(*got);
        return out;
    }
};

TEST(SparkplugInspectorFrame, RebirthAsksForTheNodeShownWithItsGroup) {
    Page f;
    f.state.selected = "B/edge";
    f.frames();
    ASSERT_TRUE(f.harness.item("table metric row 0")) << "the metrics table";
    EXPECT_TRUE(f.harness.item("table parameter row 0")) << "the Template's parameters";
    EXPECT_TRUE(f.harness.item("table member row 0")) << "and its members";
    EXPECT_TRUE(f.harness.item("table seq row 0")) << "the notes and sequence follow";
    // The label holds the node's id without its group, so the text looks the same for A's node and
    // B's. Only the queued action shows which one is meant.
    ASSERT_TRUE(f.harness.item("Rebirth edge\u2026"));
    f.click("Rebirth edge\u2026");
    const auto rebirths = f.queued<mqtt_ui::plugin::action::Rebirth>();
    ASSERT_EQ(rebirths.size(), 1u);
    EXPECT_EQ(rebirths[0].conn, "line-1");
    EXPECT_EQ(rebirths[0].node, "edge");
    EXPECT_EQ(rebirths[0].group, "B") << "not the first group with a node of that id";

    // The sequence table's only packet is number 77. Its row has to ask for the Packets tab
    // focused on that number, and the click must not reach the Rebirth pill.
    f.click("table seq row 0");
    const auto opens = f.queued<mqtt_ui::plugin::action::Open>();
    ASSERT_EQ(opens.size(), 1u) << "one packet request per click";
    EXPECT_EQ(opens[0].tab, mqtt_ui::plugin::WorkspaceTab::Packets);
    ASSERT_TRUE(opens[0].focus);
    EXPECT_EQ(opens[0].focus->number, 77u);
    EXPECT_TRUE(f.queued<mqtt_ui::plugin::action::Rebirth>().empty());
}

TEST(SparkplugInspectorFrame, ReadOnlyHasNoPillAndADeadDeviceItsTable) {
    Page f;
    // Set before the first frame, so the page is never drawn as a live one.
    f.profile.safety = mqtt_ui::store::Safety::ReadOnly;
    f.state.selected = "B/edge/pump";
    f.frames();
    EXPECT_FALSE(f.harness.item("Rebirth edge\u2026")) << "read-only: no Rebirth pill in the inspector";
    EXPECT_TRUE(f.harness.item("table metric row 0")) << "the device's own birth metric";
    // The device has one metric. A second row would mean that another sender's metrics had leaked
    // into its table.
    EXPECT_FALSE(f.harness.item("table metric row 1"));
    EXPECT_FALSE(f.harness.item("table parameter row 0")) << "the node's Template is not the device's";
    EXPECT_TRUE(f.harness.item("table seq row 0")) << "a device lists its node's messages";
    // Two more frames without a click: drawing by itself must not queue an action on a read-only
    // connection.
    f.actions.clear();
    f.frames();
    EXPECT_TRUE(f.actions.empty());
}

}  // namespace
