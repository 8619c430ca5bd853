// The Sparkplug B payload reader: the model it builds, its error sentences and offsets, typed values and
// the explanation rows. Fixture bytes are built field by field and cross-checked with protoc --decode_raw.
#include <mqtt_core_testing/pb_builder.hpp>
#include "protoc.hpp"

#include <mqtt_core/sparkplug/pb_reader.hpp>
#include <mqtt_core/sparkplug/value_text.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdio>
#include <fstream>

namespace {

using namespace mqtt_core::sparkplug;
using pb::PbError;
using pb_test::decode_raw;
using pb_test::have_protoc;
using pb_test::Pb;
using TV = TypedValue;

// Returns the error that read_payload reports. If the read succeeds, the EXPECT records a failure
// and a default PbError is returned, so the caller's comparison still runs instead of
// dereferencing an empty optional.
PbError error_of(const std::vector<std::uint8_t>& bytes) {
    auto r = pb::read_payload(bytes);
    EXPECT_TRUE(r.error) << "read without error";
    return r.error.value_or(PbError{});
}

// The offsets follow a pattern that the cases pin down. A wrong wire type or a field number 0 is
// reported at the first byte of its tag, as in 08 01 19, where the bad tag stands at byte 2. A
// group, an unknown wire type or a value that is too short is reported at the byte after the tag
// or the length. A varint that runs out is reported at the end of the input. Inside a metric,
// offsets still count from the start of the payload: 12 02 00 00 fails at byte 2.
TEST(PayloadReader, ErrorSentences) {
    const struct {
        const char* name;
        std::string hex;
        PbError error;
    } cases[] = {
        {"empty", "", {"empty payload", 0}},
        {"field_zero", "00", {"field number 0 at byte 0 is not valid protobuf", 0}},
        {"timestamp_length_delimited", "0A 00", {"field 1 with wire type 2 is not what the Sparkplug B Payload says", 0}},
        {"seq_fixed64", "08 01 19", {"field 3 with wire type 1 is not what the Sparkplug B Payload says", 2}},
        {"group", "33", {"wire type 3 (groups are not used by Sparkplug)", 1}},
        {"end_group", "34", {"wire type 4 (groups are not used by Sparkplug)", 1}},
        {"wire_type_6", "36", {"wire type 6 does not exist", 1}},
        {"metric_short", "12 0A 01 02 03 04", {"10 bytes announced at byte 2, only 4 left", 2}},
        {"fixed64_short", "31 01 02", {"8 bytes announced at byte 1, only 2 left", 1}},
        {"fixed32_short", "35 01", {"4 bytes announced at byte 1, only 1 left", 1}},
        {"varint_runs_out", "08 80 80", {"varint runs past the end at byte 3", 3}},
        {"varint_11_bytes", "08 FF FF FF FF FF FF FF FF FF FF 01", {"varint longer than 10 bytes", 11}},
        {"tag_runs_out", "80", {"varint runs past the end at byte 1", 1}},
        {"metric_field_zero", "12 02 00 00", {"field number 0 at byte 2 is not valid protobuf", 2}},
        {"metric_wrong_wire", "12 02 08 01", {"Metric field 1 with wire type 0 (varint) is not what the schema says", 2}},
        {"metric_float_as_varint", "12 02 60 01",
         {"Metric field 12 with wire type 0 (varint) is not what the schema says", 2}},
        {"metric_inner_short", "12 03 0A 05 61", {"5 bytes announced at byte 4, only 1 left", 4}},
    };
    // PbError is compared as a whole, so a right sentence with a wrong offset fails too.
    for (const auto& c : cases) EXPECT_EQ(error_of(hvx_test::bytes(c.hex)), c.error) << c.name;
}

// Ten varint bytes carry 70 bits, but only 64 fit: nine bytes fill bits 0 to 62 and the tenth
// supplies bit 63 alone. The other bits of the tenth byte are dropped rather than refused, so 7F
// there reads the same as 01.
TEST(PayloadReader, TenByteVarintKeepsBit63) {
    auto r = pb::decode_payload(hvx_test::bytes("08 FF FF FF FF FF FF FF FF FF 01"));
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->timestamp, 0xFFFFFFFFFFFFFFFFull);
    // Only the lowest bit of the tenth byte counts.
    EXPECT_EQ(pb::decode_payload(hvx_test::bytes("08 80 80 80 80 80 80 80 80 80 7F"))->timestamp, 1ull << 63);
}

// An explicit zero must come back as a set timestamp, which differs from an absent one.
TEST(PayloadReader, TimestampAloneAndSkippedFields) {
    auto r = pb::decode_payload(hvx_test::bytes("08 00"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->timestamp, 0u);
    EXPECT_TRUE(r->metrics.empty());

    Pb p;
    // Fields 6 to 9 and 1000 are passed over, whatever their wire type: varint, 8 bytes,
    // length-delimited, 4 bytes, and a varint behind a two-byte tag. The seq at the end reads
    // correctly only if each skip stops exactly at the next tag.
    p.u(6, 5).fixed(7, 1, 8).str(8, "x").fixed(9, 2, 4).u(1000, 1).u(3, 300);
    auto skipped = pb::decode_payload(p.bytes);
    ASSERT_TRUE(skipped) << skipped.error().message;
    EXPECT_EQ(skipped->seq, 300u) << "seq is not limited to 0-255 when read";
}

// For single fields the last occurrence wins, while metrics (field 2) are repeated and add up. The
// value kinds share one slot, so the double in field 13 pushes out the int from field 10 and does
// not stand beside it.
TEST(PayloadReader, LaterFieldsReplaceEarlierOnes) {
    Pb metric;
    metric.str(1, "a").str(1, "b").u(10, 1).f64(13, 2.5);
    Pb p;
    p.u(1, 1).u(1, 2).msg(2, metric).str(4, "u1").str(4, "u2");
    auto r = pb::decode_payload(p.bytes);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->timestamp, 2u);
    EXPECT_EQ(r->uuid, "u2");
    ASSERT_EQ(r->metrics.size(), 1u);
    EXPECT_EQ(r->metrics[0].name, "b");
    EXPECT_EQ(r->metrics[0].value, MetricValue{DoubleValue{2.5}}) << "a later value field replaces any earlier kind";
}

// read_payload hands back what it had read along with the error, while decode_payload is all or
// nothing. A caller that wants to show a damaged payload needs the first, and one that acts on the
// values needs the second.
TEST(PayloadReader, PartialResultBeforeAnError) {
    Pb good;
    good.str(1, "ok").u(4, 3).u(10, 7);
    Pb p;
    // The chained calls finish before p.bytes.end() is evaluated, as C++17 orders a member call,
    // so the iterator belongs to the vector after it has grown. The added metric is 2 bytes long
    // and gives field 1, the name, as a varint.
    p.u(1, 42).msg(2, good).bytes.insert(p.bytes.end(), {0x12, 0x02, 0x08, 0x01});  // a broken second metric
    auto r = pb::read_payload(p.bytes);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.payload.timestamp, 42u);
    ASSERT_EQ(r.payload.metrics.size(), 1u) << "the metric that failed is not in it";
    EXPECT_EQ(r.payload.metrics[0].name, "ok");
    EXPECT_FALSE(pb::decode_payload(p.bytes)) << "decode fails even though a metric was read";
}

TEST(PayloadReader, TextIsDecodedLossily) {
    Pb metric;
    // C3 opens a two-byte sequence but 28 cannot continue it, so C3 alone is replaced and 28
    // survives as "(". F0 9F 98 is a four-byte sequence cut short, and its three bytes together
    // give one replacement character.
    metric.ld(1, {'a', 0xC3, 0x28, 'b', 0xF0, 0x9F, 0x98});
    Pb p;
    p.msg(2, metric);
    auto r = pb::decode_payload(p.bytes);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->metrics[0].name, "a\xEF\xBF\xBD(b\xEF\xBF\xBD") << "one U+FFFD per maximal ill-formed subsequence";
}

// One raw value as it stands on the wire, the datatype that the metric states, and the typed value
// that must come out.
struct IntCase {
    const char* name;
    MetricValue raw;
    std::optional<DataType> datatype;
    TypedValue expected;
};

// Under the integer datatypes the code picks signedness and width. Int8, Int16, UInt8 and UInt16
// take the low bits, so 300 as UInt8 is 300 - 256 = 44 and 65535 as Int16 is -1. UInt32 is not
// cut, and 2^32 + 5 stays whole. A Float, Boolean, unknown or missing datatype leaves an integer
// unsigned. Values that are not integers keep their own kind whatever the datatype says: a boolean
// under Int8 is still a boolean.
TEST(TypedValues, IntegersByDatatype) {
    const IntCase cases[] = {
        {"int32_all_ones", IntValue{4294967295u}, datatype::Int32, {TV::Int{-1}}},
        {"uint32_all_ones", IntValue{4294967295u}, datatype::UInt32, {TV::UInt{4294967295u}}},
        {"no_datatype", IntValue{4294967295u}, std::nullopt, {TV::UInt{4294967295u}}},
        {"int16_65535", LongValue{65535}, datatype::Int16, {TV::Int{-1}}},
        {"uint8_300", LongValue{300}, datatype::UInt8, {TV::UInt{44}}},
        {"uint32_keeps_64_bits", LongValue{4294967301ull}, datatype::UInt32, {TV::UInt{4294967301ull}}},
        {"uint16_low_bits", LongValue{0x12345}, datatype::UInt16, {TV::UInt{0x2345}}},
        {"int8_255", IntValue{255}, datatype::Int8, {TV::Int{-1}}},
        {"int64_top_bit", LongValue{1ull << 63}, datatype::Int64, {TV::Int{INT64_MIN}}},
        {"datetime", LongValue{1700000000000ull}, datatype::DateTime, {TV::DateTime{1700000000000ull}}},
        {"float_datatype_int_value", IntValue{3}, datatype::Float, {TV::UInt{3}}},
        {"boolean_datatype_int_value", IntValue{1}, datatype::Boolean, {TV::UInt{1}}},
        {"unknown_code_counts_as_0", IntValue{255}, 99u, {TV::UInt{255}}},
        {"bool", BooleanValue{true}, datatype::Int8, {TV::Boolean{true}}},
        {"string", StringValue{"x"}, datatype::Int8, {TV::Text{"x"}}},
        {"extension", ExtensionValue{{1}}, std::nullopt, {TV::Bytes{{1}}}},
    };
    // No fallback is passed, so the metric's own datatype is the only one in play.
    for (const auto& c : cases) {
        Metric m;
        m.value = c.raw;
        m.datatype = c.datatype;
        EXPECT_EQ(metric_typed_value(m, std::nullopt), c.expected) << c.name;
    }
}

// The second argument is used when the metric has no datatype of its own or one that is not known.
// Here 255 becomes -1 through the Int8 fallback both times.
TEST(TypedValues, FallbackDatatypeAndNull) {
    Metric m;
    m.value = IntValue{255};
    EXPECT_EQ(metric_typed_value(m, datatype::Int8), (TypedValue{TV::Int{-1}})) << "an alias metric takes its birth's type";
    m.datatype = 77;  // unknown: the fallback decides
    EXPECT_EQ(metric_typed_value(m, datatype::Int8), (TypedValue{TV::Int{-1}}));
    // The null flag wins over the stored value: m still holds 255, yet no typed value comes out.
    m.is_null = true;
    EXPECT_EQ(metric_typed_value(m, datatype::Int8), std::nullopt);
    EXPECT_EQ(metric_typed_value(Metric{}, std::nullopt), std::nullopt);
}

// 08 is the tag of field 1 with no value behind it, so the DataSet cannot be decoded. typed_value
// then returns the raw bytes in place of an error, and the payload around it reads normally
// because nested values do not decide whether a payload is valid.
TEST(TypedValues, BrokenDataSetStaysBytes) {
    MetricValue raw = DatasetValue{{0x08}};  // a varint that runs out
    EXPECT_EQ(typed_value(raw, datatype::DataSet), (TypedValue{TV::Bytes{{0x08}}}));
    Pb metric;
    metric.u(4, datatype::DataSet).ld(17, {0x08});
    Pb p;
    p.msg(2, metric);
    ASSERT_TRUE(pb::decode_payload(p.bytes)) << "a metric with a broken DataSet still reads";
}

// Builds a DataSet element with its int_value, field 1. The temporary lives until the return value
// has been constructed, so moving out of it is valid and saves a copy of the bytes.
Pb element_int(std::uint32_t v) { return std::move(Pb{}.u(1, v)); }

// The row is written before the column count and the types. Its cells can therefore be typed only
// after the whole DataSet has been read, and this order would expose a reader that types them as
// they arrive.
TEST(DataSets, RowsAreTypedWhateverTheirPlace) {
    Pb row;
    // Four elements for three columns: 255 becomes -1 under Int8, then come a string and a double,
    // and the 9 has no column type to go by.
    row.msg(1, element_int(255)).msg(1, Pb{}.str(6, "s")).msg(1, Pb{}.f64(4, 1.5)).msg(1, element_int(9));
    Pb ds;
    ds.msg(4, row).u(1, 3).str(2, "a").str(2, "b").str(2, "c");
    ds.ld(3, {datatype::Int8, datatype::String, datatype::Double});  // packed, after the row
    auto d = pb::decode_dataset(ds.bytes);
    ASSERT_TRUE(d) << d.error().message;
    EXPECT_EQ(d->num_of_columns, 3u);
    EXPECT_EQ(d->types, (std::vector<DataType>{1, 12, 10}));
    ASSERT_EQ(d->rows.size(), 1u);
    // The checks below index four cells, so the test has to stop here if there are fewer.
    ASSERT_EQ(d->rows[0].size(), 4u);
    EXPECT_EQ(d->rows[0][0], (TypedValue{TV::Int{-1}}));
    EXPECT_EQ(d->rows[0][1], (TypedValue{TV::Text{"s"}}));
    EXPECT_EQ(d->rows[0][2], (TypedValue{TV::Double{1.5}}));
    EXPECT_EQ(d->rows[0][3], (TypedValue{TV::UInt{9}})) << "a fourth element of three types is Unknown";
    EXPECT_EQ(dataset_summary(*d), "DataSet 3 columns × 1 row");
}

// The offsets in this test count from the start of the DataSet's own bytes, since decode_dataset
// is handed nothing else.
TEST(DataSets, ElementsAndErrors) {
    Pb wrong_kind;
    wrong_kind.u(1, 5).f32(2, 1.0f);  // long_value as 32-bit: no value, and it replaces the int
    // A wrong wire type inside an element only leaves the cell empty. The same mistake on a field
    // of the DataSet itself is an error, as the checks further down show.
    auto d = pb::decode_dataset(Pb{}.msg(4, Pb{}.msg(1, wrong_kind)).bytes);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->rows[0][0], std::nullopt);

    // The bytes are 22 02 08 01: the row's tag and length come first, so the wrong tag inside the
    // row stands at byte 2.
    EXPECT_EQ(pb::decode_dataset(Pb{}.msg(4, Pb{}.u(1, 1)).bytes).error(),
              (PbError{"a Row element that is not a DataSetValue", 2}));
    EXPECT_EQ(pb::decode_dataset(hvx_test::bytes("12 01")).error().message, "1 bytes announced at byte 2, only 0 left");
    // For a field number 0 the nested decoders report the byte after the tag, so the offset is 1
    // here, while the payload reader reports 0 for the same input.
    EXPECT_EQ(pb::decode_dataset(hvx_test::bytes("00")).error(), (PbError{"field number 0 in a DataSet", 1}));
    EXPECT_EQ(pb::decode_dataset(hvx_test::bytes("08 01 15 00 00 00 00")).error(),
              (PbError{"DataSet field 2 with wire type 5 (32-bit) is not what the schema says", 2}));
    // The types are packed here: two bytes are announced and both say that more follows, so the
    // varint runs out at byte 4, the end of the list.
    EXPECT_EQ(pb::decode_dataset(hvx_test::bytes("1A 02 80 80")).error().message, "varint runs past the end at byte 4");
    // Field 3 is also accepted as a plain varint, one type per tag, and field 5 is skipped.
    EXPECT_TRUE(pb::decode_dataset(Pb{}.u(5, 1).u(3, 7).bytes)) << "unpacked types and unknown fields";
}

TEST(Templates, MetricsParametersAndErrors) {
    Pb param;
    // In a parameter the datatype is field 2 and an int value is field 3. 200 under Int8 is 200 -
    // 256 = -56, so parameters go through the same typing as metrics.
    param.str(1, "max").u(2, datatype::Int8).u(3, 200);
    Pb t;
    // Holds one of each template field out of numerical order, with an unknown field 9 at the end
    // that must be skipped.
    t.str(1, "V2").u(5, 1).msg(2, Pb{}.str(1, "inner").u(4, datatype::Int32).u(10, 1)).msg(3, param).str(4, "Motor").u(9, 1);
    auto tp = pb::decode_template(t.bytes);
    ASSERT_TRUE(tp) << tp.error().message;
    EXPECT_EQ(tp->version, "V2");
    EXPECT_TRUE(tp->is_definition);
    ASSERT_EQ(tp->metrics.size(), 1u);
    EXPECT_EQ(tp->metrics[0].name, "inner");
    ASSERT_EQ(tp->parameters.size(), 1u);
    EXPECT_EQ(tp->parameters[0].value, (TypedValue{TV::Int{-56}}));
    EXPECT_EQ(tp->template_ref, "Motor");
    // The text lowers the V of the stored version "V2", while tp->version keeps it as sent.
    EXPECT_EQ(tp->kind_text(), "Template definition v2 · 1 metric");

    EXPECT_EQ(pb::decode_template(hvx_test::bytes("00")).error(), (PbError{"field number 0 in a Template", 1}));
    EXPECT_EQ(pb::decode_template(hvx_test::bytes("28 01 0D 00 00 00 00")).error(),
              (PbError{"Template field 1 with wire type 5 (32-bit) is not what the schema says", 2}));
    // A metric in a template gives the same sentence as one that stands directly in a payload.
    EXPECT_EQ(pb::decode_template(Pb{}.msg(2, Pb{}.u(1, 1)).bytes).error().message,
              "Metric field 1 with wire type 0 (varint) is not what the schema says");
    EXPECT_EQ(typed_value(TemplateValue{t.bytes}, datatype::Template), (TypedValue{*tp}));
}

// find_bd_seq looks for the exact name and judges the first match only. It returns a number when
// that metric has a non-negative integer value, and nothing otherwise.
TEST(BdSeq, FirstMetricNamedBdSeq) {
    auto metric = [](std::optional<DataType> dt, std::optional<MetricValue> v, bool null = false) {
        Metric m;
        m.name = "bdSeq";
        m.datatype = dt;
        m.value = std::move(v);
        m.is_null = null;
        return m;
    };
    EXPECT_EQ(find_bd_seq(std::vector<Metric>{metric(std::nullopt, LongValue{3})}), 3u);
    // With UInt64 stated, bit 63 counts as magnitude. The next check sends the same bits without a
    // datatype and gets nothing.
    EXPECT_EQ(find_bd_seq(std::vector<Metric>{metric(datatype::UInt64, LongValue{1ull << 63})}), 1ull << 63);
    EXPECT_EQ(find_bd_seq(std::vector<Metric>{metric(std::nullopt, LongValue{1ull << 63})}), std::nullopt)
        << "typed Int64 by default: negative";
    EXPECT_EQ(find_bd_seq(std::vector<Metric>{metric(std::nullopt, LongValue{3}, true)}), std::nullopt);
    EXPECT_EQ(find_bd_seq(std::vector<Metric>{metric(std::nullopt, LongValue{3}, true), metric(std::nullopt, LongValue{4})}),
              std::nullopt)
        << "a later bdSeq is not looked at";
    // Text is not parsed as a number, even when it holds a digit.
    EXPECT_EQ(find_bd_seq(std::vector<Metric>{metric(datatype::String, StringValue{"3"})}), std::nullopt);
    Metric other;
    // The lower-case name does not match, so the search goes on to the next metric, which supplies
    // the 5.
    other.name = "bdseq";
    other.value = LongValue{1};
    EXPECT_EQ(find_bd_seq(std::vector<Metric>{other, metric(std::nullopt, IntValue{5})}), 5u);
}


// A birth certificate as an edge node sends it: the fixture that the rows below explain.
Pb birth() {
    // This metric takes 18 bytes: 7 for the name, 7 for the timestamp and 2 each for datatype and
    // value. The row offsets in ExplainEveryByte depend on it, so a change to this fixture means
    // working them out again.
    Pb bd;
    bd.str(1, "bdSeq").u(3, 1700000000000).u(4, datatype::Int64).u(11, 0);
    Pb temp;
    temp.str(1, "temp").u(2, 7).u(10, 4294967295u).u(4, datatype::Int32);  // datatype after the value
    Pb level;
    level.str(1, "level").u(4, datatype::Float).f32(12, 2.5f);
    Pb p;
    // seq is written last, even though it is 0, so that the final row and the final line of
    // protoc's output are both known.
    p.u(1, 1700000000000).msg(2, bd).msg(2, temp).msg(2, level).u(3, 0);
    return p;
}

TEST(PayloadReader, AgreesWithProtocDecodeRaw) {
    if (!have_protoc()) GTEST_SKIP() << "protoc (protobuf-compiler) is not installed";
    const auto bytes = birth().bytes;
    const auto text = decode_raw(bytes);
    ASSERT_TRUE(text);
    // protoc --decode_raw (libprotoc 3.21) prints nested messages by field number; fixed32 values in hex.
    EXPECT_EQ(*text,
              "1: 1700000000000\n"
              "2 {\n  1: \"bdSeq\"\n  3: 1700000000000\n  4: 4\n  11: 0\n}\n"
              "2 {\n  1: \"temp\"\n  2: 7\n  10: 4294967295\n  4: 3\n}\n"
              "2 {\n  1: \"level\"\n  4: 9\n  12: 0x40200000\n}\n"
              "3: 0\n");
    auto r = pb::decode_payload(bytes);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->timestamp, 1700000000000u);
    ASSERT_EQ(r->metrics.size(), 3u);
    EXPECT_EQ(find_bd_seq(r->metrics), 0u);
    // The bits 4294967295 are -1 under Int32, although the datatype followed the value on the
    // wire.
    EXPECT_EQ(metric_typed_value(r->metrics[1], std::nullopt), (TypedValue{TV::Int{-1}}));
    EXPECT_EQ(metric_typed_value(r->metrics[2], std::nullopt), (TypedValue{TV::Float{2.5f}}));

    // Bytes protoc itself cannot read are refused here too.
    for (const char* hex : {"12 0A 01 02 03 04", "08 FF FF FF FF FF FF FF FF FF FF 01", "36", "80"}) {
        EXPECT_FALSE(decode_raw(hvx_test::bytes(hex))) << hex;
        EXPECT_FALSE(pb::decode_payload(hvx_test::bytes(hex))) << hex;
    }
}

// Offsets are half-open: a row ends where the next one starts. The header of metrics[0] covers
// 7-27, and its child rows run without a gap from the key at 7 to the value that ends at 27.
TEST(PayloadRows, ExplainEveryByte) {
    const auto bytes = birth().bytes;
    auto r = pb::read_payload(bytes);
    ASSERT_FALSE(r.error);
    std::vector<std::string> got;
    // Flattens each row into one line so that a mismatch can be read at once. The kind is printed
    // as the number of its enumerator, so reordering FieldKind changes these expectations.
    for (const auto& f : r.rows)
        got.push_back(fmt::format("{}|{}|{}|{}-{}|{}|{}{}", f.depth, f.name, f.encoding, f.start, f.end,
                                  static_cast<int>(f.kind), f.value, f.section ? "|section" : ""));
    const std::vector<std::string> expected = {
        "0|timestamp|1 · varint|0-7|1|1700000000000 · 2023-11-14T22:13:20.000Z",
        "0|metrics[0]||7-27|6|bdSeq · Int64|section",
        "1|key, length|2 · length-delimited|7-9|0|Metric · 18 bytes",
        "1|name|1 · string|9-16|4|\"bdSeq\"",
        "1|timestamp|3 · varint|16-23|1|1700000000000 · 2023-11-14T22:13:20.000Z",
        "1|datatype|4 · varint|23-25|1|4 Int64",
        "1|long_value|11 · varint|25-27|6|0",
    };
    ASSERT_GE(got.size(), 8u);
    // Only the first seven rows are compared in full. Later ones are looked up by name below.
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(got[i], expected[i]);
    EXPECT_EQ(got[7], "0|metrics[1]||27-45|6|temp · Int32|section");
    // The int_value row shows the final value under the datatype that came after it.
    auto int_row = std::find_if(r.rows.begin(), r.rows.end(), [](const auto& f) { return f.name == "int_value"; });
    ASSERT_NE(int_row, r.rows.end());
    EXPECT_EQ(int_row->value, "4294967295 = -1 (Int32)");
    auto float_row = std::find_if(r.rows.begin(), r.rows.end(), [](const auto& f) { return f.name == "float_value"; });
    ASSERT_NE(float_row, r.rows.end());
    EXPECT_EQ(float_row->encoding, "12 · 32-bit float");
    EXPECT_EQ(float_row->value, "2.5");
    EXPECT_EQ(r.rows.back().name, "seq");
    // The last row has to reach the last byte, otherwise the tail of the payload would go
    // unexplained.
    EXPECT_EQ(r.rows.back().end, bytes.size());
}

TEST(PayloadRows, FailedMetricKeepsAnEmptyHeader) {
    // The metric announces 4 bytes: the name "a" takes three and the fourth is a tag with field
    // number 0. The header row gets its end and its text only when the metric has been read, so
    // here it stays empty, with the key row and the name row after it.
    auto r = pb::read_payload(hvx_test::bytes("12 04 0A 01 61 00"));
    ASSERT_TRUE(r.error);
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.rows[0].name, "metrics[0]");
    EXPECT_EQ(r.rows[0].start, r.rows[0].end);
    EXPECT_EQ(r.rows[0].value, "");
    EXPECT_EQ(r.rows[2].name, "name") << "rows recorded so far stay";
}

TEST(PayloadRows, NestedDataSetAndItsFailure) {
    Pb ds;
    // One column but two cells in the row. The second cell has no column name or type, so its row
    // is called "column 1" and its encoding reads "no type".
    ds.str(2, "a").u(3, datatype::Int8).msg(4, Pb{}.msg(1, element_int(255)).msg(1, element_int(1)));
    Pb metric;
    metric.str(1, "table").u(4, datatype::DataSet).msg(17, ds);
    auto r = pb::read_payload(Pb{}.msg(2, metric).bytes);
    ASSERT_FALSE(r.error);
    // Returns a copy of the first row with that name. It does not check for a miss, so the name
    // must exist.
    auto find = [&](std::string_view name) {
        return *std::find_if(r.rows.begin(), r.rows.end(), [&](const auto& f) { return f.name == name; });
    };
    EXPECT_EQ(find("dataset_value").value, "DataSet 1 column × 1 row · " + std::to_string(ds.bytes.size()) + " bytes");
    EXPECT_EQ(find("columns[0]").depth, 2);
    EXPECT_EQ(find("rows[0]").value, "2 cells");
    EXPECT_TRUE(find("rows[0]").section);
    EXPECT_EQ(find("a").encoding, "Int8");
    EXPECT_EQ(find("a").value, "-1");
    EXPECT_EQ(find("a").depth, 3);
    EXPECT_EQ(find("column 1").encoding, "no type");

    Pb broken;
    // The DataSet's only byte is a tag with field number 0. The failure appears as a zero-width
    // row inside the metric, and the seq after it is still read.
    broken.str(1, "t").ld(17, {0x00});
    auto b = pb::read_payload(Pb{}.msg(2, broken).u(3, 1).bytes);
    ASSERT_FALSE(b.error) << "a nested failure never stops the payload";
    auto err = std::find_if(b.rows.begin(), b.rows.end(), [](const auto& f) { return f.name == "error"; });
    ASSERT_NE(err, b.rows.end());
    EXPECT_EQ(err->value, "field number 0 in a DataSet (the value stays bytes)");
    EXPECT_EQ(err->depth, 2);
    EXPECT_EQ(err->start, err->end);
}

TEST(PayloadRows, DeepTemplateNestingIsBounded) {
    // A template whose one metric holds a template, 5000 levels deep.
    std::vector<std::uint8_t> inner;
    // Each pass wraps the bytes so far as a template value (field 18) in a metric, and that metric
    // (field 2) in a new template. The innermost template is empty.
    for (int i = 0; i < 5000; ++i) {
        Pb metric;
        metric.ld(18, inner);
        inner = Pb{}.msg(2, metric).bytes;
    }
    auto r = pb::read_payload(Pb{}.msg(2, Pb{}.ld(18, inner)).bytes);
    // Explaining the rows goes down level by level, so depth has to be limited or such input could
    // use up the stack. At the limit the value stays bytes and an error row says so, but the
    // payload counts as read.
    ASSERT_FALSE(r.error);
    auto err = std::find_if(r.rows.begin(), r.rows.end(), [](const auto& f) { return f.name == "error"; });
    ASSERT_NE(err, r.rows.end());
    EXPECT_EQ(err->value, "values nested more than 64 levels deep (the value stays bytes)");
    EXPECT_TRUE(pb::decode_payload(Pb{}.msg(2, Pb{}.ld(18, inner)).bytes));
}

}  // namespace
