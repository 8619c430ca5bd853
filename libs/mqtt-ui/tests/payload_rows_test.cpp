// The payload section's rows for fixture payloads: kinds, the JSON tree with a key given twice and
// nesting at and past the limit, the Sparkplug metrics table with birth names by alias, and the
// text and hex forms of bytes that are not UTF-8.
#include <mqtt_ui/topics/payload_rows.hpp>

#include <mqtt_ui/views/text.hpp>

#include <mqtt_core/sparkplug/pb_writer.hpp>

#include <mqtt_ui_testing/text_bytes.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace topics = mqtt_ui::topics;
namespace sp = mqtt_core::sparkplug;
using mqtt_ui::views::ValueClass;
using mqtt_ui::views::ValueText;

using mqtt_ui_test::text_bytes;

TEST(PayloadRows, KindFollowsTopicThenBytes) {
    const std::vector<std::uint8_t> invalid{0xff, 0x00, 0xc3};
    // The topic is kept in each case so that a failure message can name it.
    struct Case {
        std::string_view topic;
        std::vector<std::uint8_t> payload;
        std::string_view kind;
    };
    // The first case has bytes that are valid JSON, but the DDATA topic decides first. STATE
    // shares the prefix and still goes by its bytes. Leading spaces do not hide an array, while a
    // bare 42 counts as text although it is a valid JSON value.
    const Case cases[] = {
        {"spBv1.0/g/DDATA/n/d", text_bytes("{}"), "Sparkplug B"},
        {"spBv1.0/STATE/host", text_bytes("{\"online\":true}"), "JSON"},
        {"plant/line", text_bytes("  [1]"), "JSON"},
        {"plant/line", text_bytes("42"), "text"},
        {"plant/line", invalid, "binary"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(topics::payload_kind_name(topics::payload_kind(c.topic, c.payload)), c.kind) << c.topic;
}

TEST(PayloadRows, JsonTreeKeepsDocumentOrderAndDuplicates) {
    const auto doc = mqtt_ui::views::parse_json(text_bytes(R"({"z":1,"a":{"b":[true,null]},"z":"two"})"));
    ASSERT_TRUE(doc);
    // The root object has no row, so its members start at depth 0. A container's row holds a
    // summary, with the item count for an array, and its children follow one level deeper, array
    // items keyed by index. The second z keeps its own row after the whole subtree of a.
    const std::vector<topics::JsonRow> expected{
        {0, "z", {"1", ValueClass::Number}},
        {0, "a", {"{\u2026}", ValueClass::Other}},
        {1, "b", {"[2]", ValueClass::Other}},
        {2, "0", {"true", ValueClass::Bool}},
        {2, "1", {"null", ValueClass::Null}},
        {0, "z", {"\"two\"", ValueClass::Text}},
    };
    EXPECT_EQ(topics::json_rows(*doc), expected);
}

TEST(PayloadRows, JsonNestingAtTheLimitWalksAndPastItFallsBackToText) {
    // Builds empty arrays inside each other: nested(3) is [[[]]].
    auto nested = [](std::size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    const auto deepest = mqtt_ui::views::parse_json(text_bytes(nested(mqtt_ui::views::json_max_depth)));
    ASSERT_TRUE(deepest);
    const auto rows = topics::json_rows(*deepest);
    // The outermost array has no row, so each depth gives one row fewer than its brackets. For
    // nested(3) that is [1] at depth 0 and [0] at depth 1, hence the minus 1 here and the minus 2
    // for the last row's depth.
    ASSERT_EQ(rows.size(), mqtt_ui::views::json_max_depth - 1);
    EXPECT_EQ(rows.back().depth, mqtt_ui::views::json_max_depth - 2);
    EXPECT_EQ(rows.back().value.text, "[0]");
    EXPECT_FALSE(mqtt_ui::views::parse_json(text_bytes(nested(mqtt_ui::views::json_max_depth + 1))));
}

TEST(PayloadRows, SparkplugMetricsTakeBirthNamesByAlias) {
    mqtt_engine::EdgeNodeState node;
    mqtt_engine::MetricState temperature;
    temperature.name = "Temperature";
    temperature.alias = 7;
    temperature.datatype = sp::datatype::Int16;
    node.metrics.push_back(temperature);
    // The birth points into node instead of copying it, so node has to outlive every use of birth.
    const mqtt_ui::sparkplug::MessageBirth birth{&node, &node.metrics};

    sp::Payload data;
    data.timestamp = 1'700'000'000'123;
    data.seq = 4;
    // Sent as a data message may send it, with only the alias to identify it, so name and datatype
    // are both looked up in the birth.
    sp::Metric by_alias;
    by_alias.alias = 7;
    by_alias.value = sp::IntValue{0xfffe};  // -2 as the birth's Int16
    by_alias.timestamp = 1'700'000'000'000;
    sp::Metric orphan;
    orphan.alias = 9;
    orphan.datatype = sp::datatype::Boolean;
    orphan.value = sp::BooleanValue{true};
    // Datatype 40 gets no name in the table and shows as a question mark, but the value still
    // reads by the form it was sent in, here a quoted string.
    sp::Metric odd_type;
    odd_type.name = "Mode";
    odd_type.datatype = 40;
    odd_type.value = sp::StringValue{"auto"};
    sp::Metric null_metric;
    null_metric.name = "Setpoint";
    null_metric.datatype = sp::datatype::Double;
    null_metric.is_null = true;
    data.metrics = {by_alias, orphan, odd_type, null_metric};

    // The rows are built from a decoded copy, so the test also covers that absent fields and the
    // null flag survive encoding.
    const auto wire = sp::pb::encode_payload(data);
    const auto decoded = sp::pb::decode_payload(wire);
    ASSERT_TRUE(decoded) << decoded.error().message;

    // A metric without an alias shows a dash, while one without a timestamp has an empty time. The
    // flag beside the name marks a metric that neither its own fields nor the birth could name.
    const std::vector<topics::MetricRow> expected{
        {"Temperature", false, "7", "Int16", {"-2", ValueClass::Number}, mqtt_ui::views::format_time_ms(1'700'000'000'000)},
        {"unknown", true, "9", "Boolean", {"true", ValueClass::Bool}, ""},
        {"Mode", false, "\u2014", "?", {"\"auto\"", ValueClass::Text}, ""},
        {"Setpoint", false, "\u2014", "Double", {"null", ValueClass::Null}, ""},
    };
    EXPECT_EQ(topics::metric_rows(*decoded, birth), expected);
    // Without the birth the alias alone names nothing and the datatype is unknown.
    const auto unborn = topics::metric_rows(*decoded, {});
    EXPECT_EQ(unborn[0].metric, "unknown");
    EXPECT_EQ(unborn[0].datatype, "?");

    // The byte count is passed in separately, since a decoded payload no longer tells how long its
    // encoding was.
    EXPECT_EQ(topics::sparkplug_footer(*decoded, wire.size()),
              "timestamp " + mqtt_ui::views::format_time_ms(1'700'000'000'123) + " \u00b7 seq 4 \u00b7 " +
                  std::to_string(wire.size()) + " bytes protobuf");
    // The two absent fields read differently: a dash for the timestamp and the word none for seq.
    EXPECT_EQ(topics::sparkplug_footer(sp::Payload{}, 0), "timestamp \u2014 \u00b7 seq none \u00b7 0 bytes protobuf");
}

TEST(PayloadRows, SparkplugErrorReadsAsDebugText) {
    // The quotes inside the message come out escaped, and the offset is printed before the message
    // although the error holds them the other way round.
    EXPECT_EQ(topics::sparkplug_error_text({"varint \"longer\" than 10 bytes", 12}),
              R"(SpError { at: 12, message: "varint \"longer\" than 10 bytes" })");
    const std::vector<std::uint8_t> broken{0x08, 0xff, 0xff};  // timestamp varint cut short
    const auto decoded = sp::pb::decode_payload(broken);
    ASSERT_FALSE(decoded);
    // Only the start is compared, so the decoder's offset and wording can change without breaking
    // this test.
    EXPECT_TRUE(topics::sparkplug_error_text(decoded.error()).starts_with("SpError { at: "));
}

TEST(PayloadRows, BinaryHasNoTextAndDumpsAsHexLines) {
    // Eighteen bytes fill one line of 16 and leave 2 for a second, whose offset is 0x10.
    std::vector<std::uint8_t> payload(18);
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(0x40 + i);
    // Replaces the letter A (0x41) with a byte that is never valid in UTF-8, so the payload has no
    // text form and the character column shows a dot there.
    payload[1] = 0xff;
    EXPECT_FALSE(topics::payload_text(payload));
    EXPECT_EQ(topics::payload_text(text_bytes("h\u00e9")), "h\u00e9");
    const std::vector<topics::HexRow> expected{
        {"00000000", "40 FF 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F", "@.BCDEFGHIJKLMNO"},
        {"00000010", "50 51", "PQ"},
    };
    EXPECT_EQ(topics::hex_rows(payload), expected);
    // An empty payload gives no lines, not one line with a bare offset.
    EXPECT_TRUE(topics::hex_rows({}).empty());
}

}  // namespace
