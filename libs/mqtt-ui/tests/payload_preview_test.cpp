// The one-line payload previews of the topic lists, as pieces of text and colour: Sparkplug B data
// named from the birth by alias, deaths, bad protobuf, JSON members, plain text and raw bytes.
#include <mqtt_ui/views/formatters.hpp>
#include <mqtt_ui/views/payload_preview.hpp>
#include <mqtt_ui/views/value_texts.hpp>

#include <mqtt_core/sparkplug/pb_writer.hpp>

#include <tessel_ui/theme.hpp>

#include <mqtt_ui_testing/text_bytes.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace sp = mqtt_core::sparkplug;
using Pieces = std::vector<std::pair<std::string, tessel_ui::Colour>>;

// The helper passes this palette to the preview and the expected pieces read from it too, so the
// tests pin which role a piece is drawn in, not a fixed colour value.
const tessel_ui::theme::Colours& c = tessel_ui::theme::DARK;

// Cuts the job's text at each section's byte range, end exclusive, and pairs it with that
// section's colour. Text outside every section would not show up here, and a section without a
// colour compares as a default Colour.
Pieces pieces(const tessel_ui::TextJob& job) {
    Pieces out;
    for (const auto& s : job.sections) out.emplace_back(job.text.substr(s.begin, s.end - s.begin), s.format.colour.value_or(tessel_ui::Colour{}));
    return out;
}

using mqtt_ui_test::text_bytes;

// Leaving out nodes stands for a viewer that has seen no birth, so metrics sent by alias alone
// stay unnamed.
Pieces preview(std::string_view topic, const std::vector<std::uint8_t>& payload, const mqtt_engine::SparkplugTracker* nodes = nullptr) {
    return pieces(mqtt_ui::views::payload_preview(nodes, topic, payload, c));
}

// Each nullopt leaves that field out of the encoded metric, which is how the tests send an alias
// without a name or a metric without a value.
sp::Metric metric(std::optional<std::string> name, std::optional<std::uint64_t> alias, std::optional<sp::DataType> type,
                  std::optional<sp::MetricValue> value) {
    sp::Metric m;
    m.name = std::move(name);
    m.alias = alias;
    m.datatype = type;
    m.value = std::move(value);
    return m;
}

TEST(PayloadPreview, SparkplugDataNamesAliasesFromTheBirth) {
    mqtt_engine::SparkplugTracker tracker;
    // Indexing creates the entry, keyed by group and edge node, the same two parts that the topic
    // spBv1.0/plant/DDATA/edge/pump carries. The device part then selects the metrics below it.
    auto& node = tracker.nodes[{"plant", "edge"}];
    mqtt_engine::MetricState born;
    born.name = "Pressure";
    born.alias = 7;
    born.datatype = sp::datatype::Int16;
    node.devices["pump"].metrics.push_back(born);

    sp::Payload data;
    // This metric has neither name nor datatype on the wire, so both must come from the birth.
    // Read as the birth's Int16, 0xfffe is 65534 - 65536 = -2.
    data.metrics = {metric(std::nullopt, 7, std::nullopt, sp::IntValue{0xfffe}),
                    metric(std::nullopt, 9, sp::datatype::Boolean, sp::BooleanValue{true}),
                    metric("Setpoint", std::nullopt, sp::datatype::Double, std::nullopt),
                    metric("Mode", std::nullopt, sp::datatype::String, sp::StringValue{"auto"})};
    const auto wire = sp::pb::encode_payload(data);
    // Each shown metric is a name, a space and a value, with a space between metrics. Three of the
    // four are shown and the last piece counts the remaining one as +1. Alias 9 is not in the
    // birth, so it is labelled by number but still read by its own datatype.
    const Pieces expected{{"Pressure", c.text_muted}, {" ", c.text}, {"-2", mqtt_ui::views::value_colour(c, mqtt_ui::views::ValueClass::Number)},
                          {" ", c.text},        {"alias 9", c.text_muted}, {" ", c.text},
                          {"true", mqtt_ui::views::value_colour(c, mqtt_ui::views::ValueClass::Bool)},
                          {" ", c.text},        {"Setpoint", c.text_muted}, {" ", c.text},
                          {"null", mqtt_ui::views::value_colour(c, mqtt_ui::views::ValueClass::Null)},
                          {" +1", c.text_muted}};
    EXPECT_EQ(preview("spBv1.0/plant/DDATA/edge/pump", wire, &tracker), expected);
    // Without the node table the alias names nothing, and its bytes read without a type.
    EXPECT_EQ(preview("spBv1.0/plant/DDATA/edge/pump", wire)[0].first, "alias 7");
    EXPECT_EQ(preview("spBv1.0/other/DDATA/edge/pump", wire, &tracker)[0].first, "alias 7") << "another group's node";
}

// A value reads by its metric's datatype: a double sent for a Float metric keeps a float's digits,
// a DateTime is a local date and minute, not a count of milliseconds.
TEST(PayloadPreview, ValuesReadByTheirDatatype) {
    using mqtt_ui::views::ValueClass;
    using mqtt_ui::views::value_colour;
    constexpr std::uint64_t read_at = 1'773'480'413'999;
    sp::Payload data;
    // Both metrics carry the same double, so only the datatype can make their digits differ: as a
    // Float, 1/3 is rounded to single precision and reads 0.33333334.
    data.metrics = {metric("Temp", std::nullopt, sp::datatype::Float, sp::DoubleValue{1.0 / 3}),
                    metric("Level", std::nullopt, sp::datatype::Double, sp::DoubleValue{1.0 / 3}),
                    metric("Read", std::nullopt, sp::datatype::DateTime, sp::LongValue{read_at})};
    const Pieces shown = preview("spBv1.0/plant/NDATA/edge", sp::pb::encode_payload(data));
    // Three metrics of three pieces plus two separators make 11. The values sit at 2, 6 and 10,
    // and the assertion stops the test before those indexes could run past the end.
    ASSERT_EQ(shown.size(), 11u);
    EXPECT_EQ(shown[2], (std::pair{std::string("0.33333334"), value_colour(c, ValueClass::Number)}));
    EXPECT_EQ(shown[6], (std::pair{std::string("0.3333333333333333"), value_colour(c, ValueClass::Number)}));
    // The expected text comes from the formatter itself, because a local time depends on the time
    // zone of the machine running the test.
    EXPECT_EQ(shown[10], (std::pair{mqtt_ui::views::format_date_time_ms(std::int64_t(read_at)), value_colour(c, ValueClass::Other)}));
}

TEST(PayloadPreview, DeathsEmptyAndBadPayloads) {
    sp::Payload death;
    death.metrics = {metric("bdSeq", std::nullopt, sp::datatype::Int64, sp::LongValue{5})};
    EXPECT_EQ(preview("spBv1.0/plant/NDEATH/edge", sp::pb::encode_payload(death)),
              (Pieces{{"NDEATH", c.warn}, {" ", c.text}, {"bdSeq 5", c.text_muted}}));
    // With no metric to show, a death falls back to its seq.
    sp::Payload device_death;
    device_death.seq = 12;
    EXPECT_EQ(preview("spBv1.0/plant/DDEATH/edge/pump", sp::pb::encode_payload(device_death)),
              (Pieces{{"DDEATH", c.warn}, {" ", c.text}, {"seq 12", c.text_muted}}));
    // Zero bytes are a valid protobuf message with no fields, so this case has to be told apart by
    // length and not by a failed decode.
    EXPECT_EQ(preview("spBv1.0/plant/NDATA/edge", {}), (Pieces{{"empty", c.text_muted}}));
    // Both bytes have the continuation bit set, so the varint of the first field's tag never ends.
    EXPECT_EQ(preview("spBv1.0/plant/NDATA/edge", {0xff, 0xff}), (Pieces{{"bad protobuf", c.bad}}));
    // The seq makes the payload non-empty and decodable, yet a data message without metrics gives
    // no pieces at all, unlike the death above.
    sp::Payload bare;
    bare.seq = 3;
    EXPECT_TRUE(preview("spBv1.0/plant/NDATA/edge", sp::pb::encode_payload(bare)).empty()) << "no metrics";
}

TEST(PayloadPreview, JsonTextAndBytes) {
    const auto number = mqtt_ui::views::value_colour(c, mqtt_ui::views::ValueClass::Number);
    const auto text = mqtt_ui::views::value_colour(c, mqtt_ui::views::ValueClass::Text);
    EXPECT_EQ(preview("spBv1.0/STATE/scada", text_bytes(R"({"online":true,"timestamp":17})"))[0], (std::pair{std::string("online"), c.text_muted}))
        << "a STATE topic is JSON, not Sparkplug";
    // Four members of three pieces plus three separators make 15, so there is no trailing count as
    // Sparkplug metrics have. The value of b is 30 characters long and its cut ends at x.
    const Pieces members = preview("a", text_bytes(R"({"a":1,"b":"abcdefghijklmnopqrstuvwxyz0123","c":2,"d":3,"e":4})"));
    ASSERT_EQ(members.size(), 15u) << "four members, the fifth dropped";
    EXPECT_EQ(members[2], (std::pair{std::string("1"), number}));
    EXPECT_EQ(members[6].first, "abcdefghijklmnopqrstuvwx") << "raw and cut to 24 characters";
    EXPECT_TRUE(preview("a", text_bytes("{}")).empty());
    // The array is followed by more text, so the whole is not JSON and reads as plain text, with
    // the newline turned into a space to stay on one line.
    EXPECT_EQ(preview("a", text_bytes("[1,2]\nok")), (Pieces{{"[1,2] ok", text}}));
    EXPECT_EQ(preview("a", text_bytes(std::string(70, 'x'))), (Pieces{{std::string(60, 'x'), text}}));
    // 0xc0 never occurs in valid UTF-8, so the bytes are shown as hex, and only the first 12 of
    // the 20.
    EXPECT_EQ(preview("a", std::vector<std::uint8_t>(20, 0xc0)),
              (Pieces{{"c0 c0 c0 c0 c0 c0 c0 c0 c0 c0 c0 c0", c.text_muted}}));
}

}  // namespace

// A list's rows keep their messages' facts: a Sparkplug payload is decoded once per message, and a
// new message (in the same buffer, of the same size, as the topic table reuses it) drops the old
// decoding.
TEST(PayloadPreview, ASparkplugPayloadIsDecodedOncePerMessage) {
    const std::string topic = "spBv1.0/plant/DDATA/edge/pump";
    // Values 41 and 42 each take a one-byte varint, so both payloads encode to the same size,
    // which the in-place overwrite below relies on.
    const auto wire_of = [](std::uint32_t value) {
        sp::Payload data;
        data.metrics = {metric("Level", std::nullopt, sp::datatype::Int32, sp::IntValue{value})};
        return sp::pb::encode_payload(data);
    };
    mqtt_engine::LastMessage last;
    last.payload = wire_of(41);
    last.seq = 1;
    mqtt_ui::topics::PayloadFactsCache cache;
    // Asks the cache for the facts on each call, as a redrawn row would, and hands them to the
    // preview, which stores its decoding there. Piece 2 is the value, after the name and a space.
    const auto shown = [&] {
        auto& facts = cache.facts(topic, last);
        return pieces(mqtt_ui::views::payload_preview(nullptr, topic, last.payload, c, facts)).at(2).first;
    };
    EXPECT_FALSE(cache.facts(topic, last).sparkplug) << "not decoded before a preview asks";
    EXPECT_EQ(shown(), "41");
    ASSERT_TRUE(cache.facts(topic, last).sparkplug);

    // The same message: its decoding is kept (bytes changed behind the cache's back do not show).
    const auto* buffer = last.payload.data();
    const auto next = wire_of(42);
    // The copy writes over the old bytes without resizing, so a longer payload would run past the
    // buffer.
    ASSERT_EQ(next.size(), last.payload.size());
    std::copy(next.begin(), next.end(), last.payload.begin());
    EXPECT_EQ(shown(), "41");

    // The next message, in the same buffer: decoded again.
    last.seq = 2;
    // Address and size are unchanged, so seq is the only thing left that can tell the cache a new
    // message has come.
    ASSERT_EQ(last.payload.data(), buffer);
    EXPECT_FALSE(cache.facts(topic, last).sparkplug) << "the old decoding is dropped";
    EXPECT_EQ(shown(), "42");
}
