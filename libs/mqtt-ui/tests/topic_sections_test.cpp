// The sections at the end of a topic's detail: the payload body in each view (notes, text box, hex,
// JSON tree, the Sparkplug metrics table named and typed from the engine's birth state, as the topic
// list's preview is), the view switch in harness frames, the chart's series and chips, and the
// publish form's and command section's actions and refusals.
#include <mqtt_ui/topics/chart_section.hpp>
#include <mqtt_ui/views/payload_preview.hpp>
#include <mqtt_ui/topics/payload_view.hpp>
#include <mqtt_ui/topics/publish_section.hpp>


#include <mqtt_core/sparkplug/pb_writer.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <mqtt_ui_testing/text_bytes.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace topics = mqtt_ui::topics;
namespace sparkplug = mqtt_ui::sparkplug;
namespace sp = mqtt_core::sparkplug;
namespace action = mqtt_ui::plugin::action;
using topics::BodyKind;

using mqtt_ui_test::text_bytes;

// The width of a chip of the segmented control with this label.
float chip_width(tessel_ui::Ui& ui, std::string_view label) {
    // The same layout call is meant to size the chip in the control, so click positions worked out
    // from it follow the fonts instead of fixed numbers. It needs a live Ui, which is why the
    // tests measure inside a frame.
    tessel_ui::widgets::seg::Segment<int> chip;
    chip.label = std::string(label);
    return tessel_ui::widgets::seg::chip_layout(ui.fonts(), chip, ui.colours().text, ui.colours().text_muted).width;
}

// Takes the payload by value, so a caller's const vector is copied and stays usable for size
// checks afterwards. Fields other than payload, retain and QoS keep their defaults.
mqtt_engine::LastMessage message(std::vector<std::uint8_t> payload, bool retain = false, std::uint8_t qos = 0) {
    mqtt_engine::LastMessage m;
    m.payload = std::move(payload);
    m.retain = retain;
    m.qos = qos;
    return m;
}

// An edge node born with one node metric and one device metric, both with aliases.
mqtt_engine::EdgeNodeState born_node() {
    // The two aliases differ, 1 on the node and 7 on device d, so a lookup by alias has one
    // possible answer. Born is set on the node alone; the device's flag keeps its default.
    mqtt_engine::EdgeNodeState node;
    node.group_id = "g";
    node.edge_node_id = "n";
    node.born = true;
    mqtt_engine::MetricState uptime;
    uptime.name = "uptime";
    uptime.alias = 1;
    uptime.datatype = sp::datatype::Int64;
    node.metrics.push_back(uptime);
    mqtt_engine::MetricState temp;
    temp.name = "Temperature";
    temp.alias = 7;
    temp.datatype = sp::datatype::Float;
    // The first access creates the device under its key and the next line finds the same one, so
    // the key and device_id must stay equal.
    node.devices["d"].device_id = "d";
    node.devices["d"].metrics.push_back(temp);
    return node;
}

// The metric carries alias 7 and a value but neither name nor datatype, so whatever a table shows
// for those two must come from the birth state. The timestamp is left out as well, while seq is 4;
// the footer check relies on both.
std::vector<std::uint8_t> alias_only_ddata() {
    sp::Payload p;
    sp::Metric m;
    m.alias = 7;
    // 21.5 has an exact binary form, so the text expected later is "21.5" without rounding digits.
    m.value = sp::MetricValue{sp::FloatValue{21.5f}};
    p.metrics.push_back(m);
    p.seq = 4;
    return sp::pb::encode_payload(p);
}

TEST(PayloadBody, ViewsAndNotes) {
    // Invalid as UTF-8 in two ways: 0xff can never occur in it, and 0xc3 opens a two-byte sequence
    // that has no second byte.
    const std::vector<std::uint8_t> invalid{0xff, 0x00, 0xc3};
    // No metrics, no timestamp, no seq: only a uuid, so that the payload is not empty.
    sp::Payload bare;
    bare.uuid = "u";
    const auto ndeath = sp::pb::encode_payload(bare);
    // One row per topic, payload and view. The expected text stays empty for the kinds that show
    // their content some other way, and emphasis is expected just for the payload that fails to
    // decode.
    struct Case {
        std::string_view name;
        std::string_view topic;
        std::vector<std::uint8_t> payload;
        bool retain;
        mqtt_ui::plugin::PayloadNotation view;
        BodyKind kind;
        std::string text;
        bool emphasis = false;
    };
    // An empty payload gives a note whichever view is picked, and the retain flag chooses its
    // wording. For {0x08, 0xff}, 0x08 is the key of field 1 as a varint and 0xff has its
    // continuation bit set, so the decoder wants a byte at offset 2 of a two-byte payload: hence
    // "at: 2". The topic decides whether undecodable text is called binary or protobuf. STATE is
    // the Sparkplug topic whose payload is JSON, so it becomes a tree.
    const Case cases[] = {
        {"empty_retained_in_hex", "plant/a", {}, true, mqtt_ui::plugin::PayloadNotation::Hex, BodyKind::Note,
         "Zero-length payload: a retained empty message clears what the broker kept."},
        {"empty_decoded", "spBv1.0/g/DDATA/n/d", {}, false, mqtt_ui::plugin::PayloadNotation::Decoded, BodyKind::Note, "Zero-length payload."},
        {"number_text_decoded", "plant/a", text_bytes("42"), false, mqtt_ui::plugin::PayloadNotation::Decoded, BodyKind::TextBox, "42"},
        {"binary_text", "plant/a", invalid, false, mqtt_ui::plugin::PayloadNotation::Text, BodyKind::Note,
         "Not UTF-8: 3 bytes of binary. Pick Decoded or Hex."},
        {"binary_decoded", "plant/a", invalid, false, mqtt_ui::plugin::PayloadNotation::Decoded, BodyKind::TextBox, ""},
        {"binary_hex", "plant/a", invalid, false, mqtt_ui::plugin::PayloadNotation::Hex, BodyKind::Hex, ""},
        {"protobuf_text", "spBv1.0/g/DDATA/n/d", {0x08, 0xff}, false, mqtt_ui::plugin::PayloadNotation::Text, BodyKind::Note,
         "Not UTF-8: 2 bytes of protobuf. Pick Decoded or Hex."},
        {"bad_protobuf", "spBv1.0/g/NDATA/n", {0x08, 0xff}, false, mqtt_ui::plugin::PayloadNotation::Decoded, BodyKind::Note,
         "Not a Sparkplug B payload: SpError { at: 2, message: \"varint runs past the end at byte 2\" }.", true},
        {"ndeath_without_metrics", "spBv1.0/g/NDEATH/n", ndeath, false, mqtt_ui::plugin::PayloadNotation::Decoded, BodyKind::NoMetrics,
         "No metrics: NDEATH carries only timestamp and seq."},
        {"ddata_without_metrics", "spBv1.0/g/DDATA/n/d", ndeath, false, mqtt_ui::plugin::PayloadNotation::Decoded, BodyKind::NoMetrics,
         "No metrics: DDATA carries nothing else."},
        {"state_json_is_a_tree", "spBv1.0/STATE/host", text_bytes(R"({"online":true})"), false, mqtt_ui::plugin::PayloadNotation::Decoded,
         BodyKind::JsonTree, ""},
    };
    // No birth state and no topic maps are passed, so the result rests on the topic, the message
    // and the view alone.
    for (const auto& c : cases) {
        const auto body = topics::payload_body(c.topic, message(c.payload, c.retain), c.view, {}, {});
        EXPECT_EQ(body.kind, c.kind) << c.name;
        EXPECT_EQ(body.text, c.text) << c.name;
        EXPECT_EQ(body.emphasis, c.emphasis) << c.name;
    }
    // The two absent fields are written differently: a missing timestamp is a dash, a missing seq
    // the word "none". The size is that of the encoded protobuf.
    const auto footer = topics::payload_body("spBv1.0/g/NDEATH/n", message(ndeath), mqtt_ui::plugin::PayloadNotation::Decoded, {}, {}).footer;
    EXPECT_EQ(footer, fmt::format("timestamp \u2014 \u00b7 seq none \u00b7 {} bytes protobuf", ndeath.size()));
}

// Covers the alias lookup by itself first, then the metrics table that depends on it, with and
// without a birth.
TEST(PayloadBody, AliasOnlyMetricsTakeTheirNamesFromTheEnginesBirthState) {
    const auto node = born_node();
    ASSERT_TRUE(sparkplug::metric_by_alias(node, 1));
    EXPECT_EQ(sparkplug::metric_by_alias(node, 1)->name, "uptime") << "the node's own metric";
    ASSERT_TRUE(sparkplug::metric_by_alias(node, 7));
    EXPECT_EQ(sparkplug::metric_by_alias(node, 7)->name, "Temperature") << "the device's";

    // The entry is keyed by topic and metric name, so its unit can be found only once alias 7 has
    // been turned into "Temperature".
    mqtt_ui::topic_maps::TopicMap map;
    map.doc.entries = {{"spBv1.0/g/DDATA/n/d", "Temperature", std::nullopt, "t", "\u00b0C"}};
    const std::vector maps{map};
    const auto payload = message(alias_only_ddata());
    const auto named = topics::payload_body("spBv1.0/g/DDATA/n/d", payload, mqtt_ui::plugin::PayloadNotation::Decoded, &node, maps);
    ASSERT_EQ(named.kind, BodyKind::Metrics);
    ASSERT_EQ(named.metrics.size(), 1u);
    EXPECT_EQ(named.metrics[0].row.metric, "Temperature");
    EXPECT_EQ(named.metrics[0].row.datatype, "Float");
    EXPECT_EQ(named.metrics[0].row.value.text, "21.5");
    EXPECT_EQ(named.metrics[0].unit, "\u00b0C");
    EXPECT_EQ(named.footer, fmt::format("timestamp \u2014 \u00b7 seq 4 \u00b7 {} bytes protobuf", payload.payload.size()));

    // The same bytes without a node: the metric keeps its row instead of being dropped, but is
    // called "unknown" and flagged, so that a caller can tell this from a metric really named so.
    const auto unborn = topics::payload_body("spBv1.0/g/DDATA/n/d", payload, mqtt_ui::plugin::PayloadNotation::Decoded, {}, maps);
    ASSERT_EQ(unborn.metrics.size(), 1u);
    EXPECT_EQ(unborn.metrics[0].row.metric, "unknown");
    EXPECT_TRUE(unborn.metrics[0].row.name_unknown);
    EXPECT_EQ(unborn.metrics[0].unit, "") << "an unknown metric has no name to find a unit by";
}

// An edge node whose own birth and its devices d and e each declare a "Temperature", without an
// alias, of three datatypes.
mqtt_engine::EdgeNodeState temperatures_node() {
    // No alias is set, so the name is the one link between a data metric and its birth.
    const auto temperature = [](sp::DataType type) {
        mqtt_engine::MetricState m;
        m.name = "Temperature";
        m.datatype = type;
        return m;
    };
    // Three metrics share one name, and their datatypes all read the test's value differently. A
    // lookup that stopped at the first "Temperature" it met would therefore show a wrong number.
    mqtt_engine::EdgeNodeState node;
    node.group_id = "g";
    node.edge_node_id = "n";
    node.born = true;
    node.metrics.push_back(temperature(sp::datatype::UInt8));
    for (const auto& [id, type] : {std::pair{"d", sp::datatype::Int16}, {"e", sp::datatype::UInt16}}) {
        node.devices[id].device_id = id;
        node.devices[id].born = true;
        node.devices[id].metrics.push_back(temperature(type));
    }
    return node;
}

// Data messages usually leave the datatype out: a metric sent by name reads its value by the datatype
// its sender's birth gives that name (the device's for DDATA, the node's for NDATA, as the same name
// may have another datatype elsewhere), in the metrics table and in the topic list's preview alike.
TEST(PayloadBody, NamedMetricsTakeTheDatatypeOfTheirSendersBirth) {
    mqtt_engine::SparkplugTracker tracker;
    // The reference points at the node stored in the tracker, so both code paths under test read
    // the same birth: the table is handed the node directly, while the preview gets the whole
    // tracker and has to find the node from the topic.
    const mqtt_engine::EdgeNodeState& node = tracker.nodes[{"g", "n"}] = temperatures_node();
    sp::Payload data;
    // Neither datatype nor alias is set, which leaves the name and the raw integer for the reader
    // to work with.
    sp::Metric temperature;
    temperature.name = "Temperature";
    temperature.value = sp::MetricValue{sp::IntValue{0xfffffffe}};  // -2 in 32 bits
    data.metrics.push_back(temperature);
    const auto last = message(sp::pb::encode_payload(data));
    struct Case {
        std::string_view topic;
        std::string_view datatype;
        std::string_view value;
    };
    // The raw value is 0xfffffffe. As Int16 its low 16 bits 0xfffe read as -2, as UInt16 the same
    // bits give 65534, and as UInt8 the low byte 0xfe gives 254. With no datatype known, the full
    // 32 bits are shown unsigned as 4294967294.
    const Case cases[] = {
        {"spBv1.0/g/DDATA/n/d", "Int16", "-2"},
        {"spBv1.0/g/DDATA/n/e", "UInt16", "65534"},
        {"spBv1.0/g/NDATA/n", "UInt8", "254"},
        {"spBv1.0/g/DDATA/n/x", "?", "4294967294"},  // no birth of this device: no other's applies
    };
    // The encoded message is the same in every round; the topic alone changes, and with it the
    // sender whose birth applies.
    for (const Case& c : cases) {
        const auto body = topics::payload_body(c.topic, last, mqtt_ui::plugin::PayloadNotation::Decoded, &node, {});
        ASSERT_EQ(body.metrics.size(), 1u) << c.topic;
        EXPECT_EQ(body.metrics[0].row.datatype, c.datatype) << c.topic;
        EXPECT_EQ(body.metrics[0].row.value.text, c.value) << c.topic;
        // The preview is the metric's name, a space and the value, so a difference from the
        // table's reading shows up here.
        EXPECT_EQ(mqtt_ui::views::payload_preview(&tracker, c.topic, last.payload, tessel_ui::theme::DARK).text,
                  fmt::format("Temperature {}", c.value))
            << c.topic;
    }
}

TEST(PayloadBody, OwnerLookupMatchesTheTopicsGroupNodeAndDevice) {
    mqtt_engine::ConnState session;
    session.sparkplug.nodes[{"g", "n"}] = born_node();
    // This node makes the misses below count: "n" exists in group g but not in "other", where
    // "n10" merely begins with it. Comparing node names without the group, or by prefix, would
    // find a node where none belongs.
    session.sparkplug.nodes[{"other", "n10"}] = born_node();
    EXPECT_TRUE(topics::topic_node(session, "spBv1.0/g/NDATA/n"));
    EXPECT_FALSE(topics::topic_node(session, "spBv1.0/g/NDATA/n1")) << "no prefix match";
    EXPECT_FALSE(topics::topic_node(session, "spBv1.0/other/NDATA/n")) << "the group counts";
    EXPECT_TRUE(topics::topic_device(session, "spBv1.0/g/DDATA/n/d"));
    EXPECT_FALSE(topics::topic_device(session, "spBv1.0/g/DDATA/n/e"));
    // An NDATA topic has no device part, so there is no device to find even though its node has
    // one.
    EXPECT_FALSE(topics::topic_device(session, "spBv1.0/g/NDATA/n"));
}

// The switch: the chips sit under the "Payload" heading, 12 px in; a click on "Hex" queues the
// plug-in's choice, which every topic's section then shows.
TEST(PayloadSection, TheSwitchQueuesThePluginsChoice) {
    tessel_ui::testing::Harness harness;
    std::vector<mqtt_ui::plugin::MqttAction> actions;
    const auto last = message(text_bytes(R"({"t": 21.5})"));
    // Nothing in this test applies the queued action, so the view stays Decoded throughout and the
    // click is judged by the queue alone.
    mqtt_ui::plugin::PayloadNotation view = mqtt_ui::plugin::PayloadNotation::Decoded;
    const auto draw = [&](tessel_ui::Ui& ui) { topics::payload_section(ui, {"plant/a", last, view, nullptr, {}, actions}); };
    // The heading's rectangle is known only after a frame has drawn it.
    harness.frame(draw);
    const tessel_ui::Rect heading = harness.rect("Payload");
    // 12 px of section inset plus the control's own 2 px give the left edge of the first chip.
    // Adding the widths of "Decoded" and "Text", with a 2 px gap after each, moves x to the left
    // edge of "Hex".
    float x = heading.min.x + 12 + 2;
    harness.frame([&](tessel_ui::Ui& ui) {
        for (const char* label : {"Decoded", "Text"}) x += chip_width(ui, label) + 2;
    });
    // 10 px into the chip and 14 px below the heading. A change to the inset, the gaps or the
    // order of the chips moves the target, and these numbers have to follow.
    harness.click({x + 10, heading.max.y + 14}, draw);
    ASSERT_EQ(actions.size(), 1u);
    const auto* set = std::get_if<action::SetNotation>(&actions[0]);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->notation, mqtt_ui::plugin::PayloadNotation::Hex);
}

TEST(ChartSection, SeriesNameUnitAndColour) {
    mqtt_engine::DeviceState device;
    // A numeric datatype is not enough to be chartable: bdSeq and alarm_code are integers and are
    // still left out. Mode is left out as a string.
    for (auto [name, type] : {std::pair{"bdSeq", sp::datatype::Int64}, {"alarm_code", sp::datatype::Int32},
                              {"Temperature", sp::datatype::Float}, {"Mode", sp::datatype::String}}) {
        mqtt_engine::MetricState m;
        m.name = name;
        m.datatype = type;
        device.metrics.push_back(m);
    }
    const auto chartable = topics::chartable_metrics(device);
    ASSERT_EQ(chartable.size(), 1u);
    EXPECT_EQ(chartable[0]->name, "Temperature");

    struct Label {
        std::string_view payload;
        std::string_view label;
    };
    // In the first payload "ts" comes before "temp" and is numeric too, yet it is passed over as
    // the series. An object without a number, a bare number and an array all get the plain label
    // "value".
    for (const Label& c : {Label{R"({"ts": 1766844000000, "temp": 4.5})", "$.temp"}, Label{R"({"on": true})", "value"},
                           Label{"42", "value"}, Label{R"([1, 2])", "value"}})
        EXPECT_EQ(topics::plain_series_label(text_bytes(c.payload)), c.label) << c.payload;

    mqtt_ui::topic_maps::TopicMap first, second;
    first.doc.entries = {{"plant/a", std::nullopt, "$.temp", "t", ""}};  // no unit: the next map's counts
    second.doc.entries = {{"plant/a", std::nullopt, "$.temp", "t", "\u00b0C"}};
    const std::vector maps{first, second};
    const std::vector<topics::ValuePoint> history{{1'000, 4.5}};
    // The series label doubles as the path the maps are searched by: "$.temp" matches an entry and
    // finds its unit, while "value" below matches none and leaves the unit empty.
    const auto dark = topics::chart_series("plant/a", "$.temp", history, 1'000, maps, tessel_ui::theme::DARK);
    EXPECT_EQ(dark.name, "$.temp");
    EXPECT_EQ(dark.unit, "\u00b0C");
    EXPECT_EQ(dark.values.back(), 4.5f);
    EXPECT_EQ(dark.colour, tessel_ui::Colour::rgb(0x3987e5));
    EXPECT_EQ(topics::chart_series("plant/a", "value", history, 1'000, maps, tessel_ui::theme::LIGHT).colour,
              tessel_ui::Colour::rgb(0x2a78d6));
    EXPECT_EQ(topics::chart_series("plant/a", "value", history, 1'000, maps, tessel_ui::theme::LIGHT).unit, "");

    // Metric charts and plain charts split the topics between them: DDATA charts device metrics,
    // DDEATH gets no metric chart, and NDATA is no plain topic. STATE counts as plain although it
    // lies under the Sparkplug prefix.
    EXPECT_TRUE(topics::metric_chart_topic("spBv1.0/g/DDATA/n/d"));
    EXPECT_FALSE(topics::metric_chart_topic("spBv1.0/g/DDEATH/n/d"));
    EXPECT_FALSE(topics::plain_chart_topic("spBv1.0/g/NDATA/n"));
    EXPECT_TRUE(topics::plain_chart_topic("spBv1.0/STATE/host"));
}

// A stored choice that names a metric the device no longer has falls back to the first chartable
// one and is overwritten; a click on a chip picks another.
TEST(ChartSection, ChipsKeepAndReplaceTheChoice) {
    tessel_ui::testing::Harness harness;
    mqtt_engine::TopicEntry entry;
    entry.topic = "spBv1.0/g/DDATA/n/d";
    // The payload can be empty because the plotted values come from the metrics' histories, which
    // get one point apiece below.
    entry.last = message({});
    mqtt_engine::DeviceState device;
    for (const char* name : {"Temperature", "Pressure"}) {
        mqtt_engine::MetricState m;
        m.name = name;
        m.datatype = sp::datatype::Double;
        m.history.emplace_back(1'000, 1.0);
        device.metrics.push_back(m);
    }
    // The section receives this map by reference and writes the corrected choice back into it, so
    // the map has to outlive the frames.
    std::map<std::string, std::string, std::less<>> chosen{{entry.topic, "gone"}};
    const auto draw = [&](tessel_ui::Ui& ui) { topics::chart_section(ui, {entry, &device, {}, 2'000, chosen}); };
    harness.frame(draw);
    EXPECT_EQ(chosen.at(entry.topic), "Temperature");
    const tessel_ui::Rect header = harness.rect("Chart");
    // Despite its name this holds the width of the first chip, "Temperature", which is what must
    // be skipped to reach the second one.
    float second = 0;
    harness.frame([&](tessel_ui::Ui& ui) {
        second = chip_width(ui, "Temperature");
    });
    // From the header's left edge: 12 px of section inset, 2 px of control inset, the first chip,
    // a 2 px gap, then 10 px into "Pressure".
    harness.click({header.min.x + 12 + 2 + second + 2 + 10, header.max.y + 14}, draw);
    EXPECT_EQ(chosen.at(entry.topic), "Pressure");
    harness.frame(draw);
    EXPECT_EQ(chosen.at(entry.topic), "Pressure") << "kept from frame to frame";
}

TEST(PublishSection, KindsFormsHintsAndCommandTopics) {
    using K = topics::PublishKind;
    // Read-only safety is decided before the topic is looked at, so a Sparkplug topic gives
    // ReadOnly as well. For other profiles the topic picks the kind, with STATE kept apart from
    // the command topics.
    EXPECT_EQ(topics::publish_kind(mqtt_ui::store::Safety::ReadOnly, "plant/a"), K::ReadOnly);
    EXPECT_EQ(topics::publish_kind(mqtt_ui::store::Safety::ReadOnly, "spBv1.0/g/NDATA/n"), K::ReadOnly);
    EXPECT_EQ(topics::publish_kind(mqtt_ui::store::Safety::Live, "plant/a"), K::Form);
    EXPECT_EQ(topics::publish_kind(mqtt_ui::store::Safety::Bench, "spBv1.0/g/DDATA/n/d"), K::Command);
    EXPECT_EQ(topics::publish_kind(mqtt_ui::store::Safety::Bench, "spBv1.0/STATE/scada"), K::State);

    // The form is prefilled from the last message, but not blindly: QoS 2 becomes 1, the retain
    // flag is not taken over even when the message had it, and a payload that is not UTF-8 leaves
    // the text empty.
    const auto qos2 = message(text_bytes("21.5"), false, 2);
    EXPECT_EQ(topics::new_publish_form(&qos2), (mqtt_ui::views::PublishForm{"21.5", 1, false}));
    const auto binary = message({0xff, 0xfe}, true, 0);
    EXPECT_EQ(topics::new_publish_form(&binary), (mqtt_ui::views::PublishForm{"", 0, false}));

    // The count is in bytes, spaces included: {"a": 1} is 8. A bare 21.5 would parse as JSON too
    // but is described as text, whereas "{oops" opens like an object and so is reported as broken
    // JSON.
    EXPECT_EQ(topics::publish_form_hint(R"({"a": 1})").text, "8 bytes \u00b7 JSON, Content Type application/json");
    EXPECT_EQ(topics::publish_form_hint("21.5").text, "4 bytes \u00b7 UTF-8 text");
    EXPECT_EQ(topics::publish_form_hint("{oops").text, "Not valid JSON; it would go out as plain text");
    EXPECT_TRUE(topics::publish_form_hint("{oops").invalid_json);

    // Both dereferences are unchecked, so this is for well-formed Sparkplug message topics only.
    // The result is returned by value, before the parsed temporary goes away.
    const auto parse = [](std::string_view t) { return *sp::SparkplugTopic::parse(t)->as_message(); };
    // Group, node and device are carried over and just the message type changes: to DCMD when the
    // topic names a device, to NCMD when it stops at the node.
    EXPECT_EQ(topics::command_topic(parse("spBv1.0/G/DDATA/N/D")), "spBv1.0/G/DCMD/N/D");
    EXPECT_EQ(topics::command_topic(parse("spBv1.0/G/NBIRTH/N")), "spBv1.0/G/NCMD/N");

    EXPECT_EQ(topics::send_button_kind(mqtt_ui::store::Safety::Live), tessel_ui::widgets::ButtonKind::Danger);
    EXPECT_EQ(topics::send_button_kind(mqtt_ui::store::Safety::Bench), tessel_ui::widgets::ButtonKind::Primary);
}

// Holds the state a publish section needs from frame to frame. The draw function captures this, so
// a copied or moved fixture would go on drawing from the old object.
struct SectionFixture {
    tessel_ui::testing::Harness harness;
    mqtt_ui::store::Profile profile;
    mqtt_engine::TopicEntry entry;
    std::map<std::string, mqtt_ui::views::PublishForm, std::less<>> forms;
    std::vector<mqtt_ui::plugin::MqttAction> actions;
    // Not owned. Null stands for a node without a birth in this session; a test may set it between
    // frames, and the next draw picks it up.
    const mqtt_engine::EdgeNodeState* node = nullptr;
    std::function<void(tessel_ui::Ui&)> draw = [this](tessel_ui::Ui& ui) {
        topics::publish_section(ui, {profile, entry, node, forms, actions});
    };
    SectionFixture(mqtt_ui::store::Safety safety, std::string topic) {
        profile.id = "line";
        profile.name = "Line";
        profile.safety = safety;
        entry.topic = std::move(topic);
        // QoS 2 is chosen on purpose: a form prefilled from this message has QoS 1, which tells
        // the form's value from the message's.
        entry.last = message(text_bytes("21.5"), false, 2);
    }
    // Copies the actions of one type out in the order they were queued. The queue itself is left
    // as it is, so actions from earlier clicks are still counted.
    template <class A>
    std::vector<A> queued() const {
        std::vector<A> out;
        for (const auto& a : actions)
            if (const auto* x = std::get_if<A>(&a)) out.push_back(*x);
        return out;
    }
};

TEST(PublishSection, PublishQueuesTheDialogWithTheFormsMessage) {
    SectionFixture s(mqtt_ui::store::Safety::Bench, "plant/a/setpoint");
    // The first frame creates the form under the topic's name; reading it with at() before that
    // would throw.
    s.harness.frame(s.draw);
    ASSERT_EQ(s.forms.at("plant/a/setpoint"), (mqtt_ui::views::PublishForm{"21.5", 1, false}));
    s.harness.click(s.harness.rect("Retain").centre(), s.draw);
    EXPECT_TRUE(s.forms.at("plant/a/setpoint").retain);
    // Changes the stored form directly instead of typing, as the section reads the form from this
    // map when it is drawn.
    s.forms.at("plant/a/setpoint").payload = R"({"sp": 22})";
    s.entry.last = message(text_bytes("99"), false, 0);  // a later message leaves the form alone
    s.harness.click(s.harness.rect("Publish\u2026").centre(), s.draw);
    const auto opened = s.queued<action::PrepareCommand>();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].conn, "line");
    EXPECT_EQ(opened[0].topic, "plant/a/setpoint");
    EXPECT_EQ(opened[0].payload, R"({"sp": 22})");
    // Still the QoS prefilled from the first message, although the topic's last message now has
    // QoS 0.
    EXPECT_EQ(opened[0].qos, 1);
    EXPECT_TRUE(opened[0].retain);
    EXPECT_FALSE(opened[0].clear);
}

TEST(PublishSection, ReadOnlyAndSparkplugTopicsGetNoForm) {
    SectionFixture ro(mqtt_ui::store::Safety::ReadOnly, "plant/a");
    ro.harness.frame(ro.draw);
    EXPECT_FALSE(ro.harness.item("Publish\u2026"));
    EXPECT_FALSE(ro.harness.item("Retain"));
    // Not even a hidden form is stored for a read-only profile.
    EXPECT_TRUE(ro.forms.empty());

    SectionFixture sp_topic(mqtt_ui::store::Safety::Live, "spBv1.0/G/DDATA/N/D");
    sp_topic.harness.frame(sp_topic.draw);
    EXPECT_FALSE(sp_topic.harness.item("Publish\u2026"));
    EXPECT_FALSE(sp_topic.harness.item("Rebirth N\u2026")) << "the node was not born in this session";
    sp_topic.harness.click(sp_topic.harness.rect("DCMD\u2026").centre(), sp_topic.draw);
    auto opened = sp_topic.queued<action::PrepareCommand>();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].topic, "spBv1.0/G/DCMD/N/D");
    // Unset is not the same as an empty string here: it leaves the choice of payload to the
    // dialog.
    EXPECT_FALSE(opened[0].payload) << "the dialog offers its own command payload";
    // The QoS does not come from the topic's last message, which has QoS 2.
    EXPECT_EQ(opened[0].qos, 0);
    EXPECT_FALSE(opened[0].retain);

    // This state calls itself "n" while the topic says "N". The button and the queued action use
    // "N", so the name is taken from the topic and the state just makes the button available.
    const auto node = born_node();
    sp_topic.node = &node;
    sp_topic.harness.frame(sp_topic.draw);
    sp_topic.harness.click(sp_topic.harness.rect("Rebirth N\u2026").centre(), sp_topic.draw);
    // The earlier PrepareCommand is still in the queue, so the actions are picked by type and not
    // by position.
    const auto rebirth = sp_topic.queued<action::Rebirth>();
    ASSERT_EQ(rebirth.size(), 1u);
    EXPECT_EQ(rebirth[0].conn, "line");
    EXPECT_EQ(rebirth[0].node, "N");
}

}  // namespace
