// The Sparkplug B payload writer: exact bytes, protoc's reading of them, read-back through our own
// reader, and the conversions of typed values under each datatype, range checks included.
#include "protoc.hpp"

#include <mqtt_core/sparkplug/pb_reader.hpp>
#include <mqtt_core/sparkplug/pb_writer.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace mqtt_core::sparkplug;
using hvx_test::bytes;
using TV = TypedValue;

TEST(PayloadWriter, ExactBytes) {
    // A payload with nothing set gives no bytes at all, and the reader refuses exactly that input
    // as an empty payload.
    EXPECT_TRUE(pb::encode_payload(Payload{}).empty());
    Payload seq;
    seq.seq = 5;
    EXPECT_EQ(pb::encode_payload(seq), bytes("18 05"));

    Payload one;
    Metric a;
    a.name = "a";
    a.datatype = datatype::Double;
    a.value = DoubleValue{1.5};
    one.metrics.push_back(a);
    // 0E is the metric's length: 3 bytes of name, 2 of datatype and 9 of value make 14. 69 is
    // field 13 with wire type 1 (13 × 8 + 1), and the double 1.5 follows with its lowest byte
    // first.
    EXPECT_EQ(pb::encode_payload(one), bytes("12 0E 0A 01 61 20 0A 69 00 00 00 00 00 00 F8 3F"));

    Payload values;
    Metric i;
    i.value = IntValue{4294967295u};
    Metric b;
    b.value = BytesValue{{1, 2, 3}};
    Metric flags;
    flags.is_historical = flags.is_transient = flags.is_null = true;
    // An empty Metric still takes its place in the list and is written as 12 00, a message of
    // length 0.
    values.metrics = {i, b, flags, Metric{}};
    EXPECT_EQ(pb::encode_payload(values), bytes("12 06 50 FF FF FF FF 0F  12 06 82 01 03 01 02 03  12 06 28 01 30 01 38 01  12 00"))
        << "int_value takes 32 bits at most; fields 16 to 19 have two-byte tags; false flags are not written";
}

// A payload with every field the schema gives, as an edge node might send it.
Payload full_payload() {
    // Together the two tests that use this fixture check it against our own reader and against
    // protoc, so a mistake shared by our writer and reader still shows up.
    Payload p;
    p.timestamp = 1700000000000;
    p.seq = 300;  // not wrapped by the writer
    p.uuid = "u-1";
    p.body = ByteString{0xDE, 0xAD};
    Metric m;
    m.name = "temp";
    m.alias = 7;
    m.timestamp = 1700000000001;
    m.datatype = datatype::Float;
    m.is_transient = true;
    // Metadata and properties are held as raw bytes. The bytes chosen here are valid messages, so
    // protoc prints them as nested fields.
    m.metadata = ByteString{0x08, 0x01};
    m.properties = ByteString{0x0A, 0x00};
    m.value = FloatValue{2.5f};
    p.metrics.push_back(m);
    const std::pair<DataType, MetricValue> values[] = {
        {datatype::Int32, IntValue{static_cast<std::uint32_t>(-5)}},
        {datatype::Int64, LongValue{static_cast<std::uint64_t>(-5)}},
        {datatype::Double, DoubleValue{-0.25}},
        {datatype::Boolean, BooleanValue{true}},
        {datatype::String, StringValue{"héllo"}},
        {datatype::Bytes, BytesValue{{0, 1}}},
        {datatype::DataSet, DatasetValue{{0x08, 0x02}}},
        {datatype::Template, TemplateValue{{0x28, 0x01}}},
        {datatype::Unknown, ExtensionValue{{0x01}}},
    };
    // The alias repeats the datatype code so that each metric can be told apart in protoc's
    // output. For Unknown both are 0, which also shows that a field set to zero is written and not
    // dropped.
    for (const auto& [dt, v] : values) {
        Metric x;
        x.alias = dt;
        x.datatype = dt;
        x.value = v;
        p.metrics.push_back(x);
    }
    return p;
}

// The comparison covers the raw metadata, the nested values and the seq of 300, so none of them
// may be altered on the way out or back.
TEST(PayloadWriter, ReadsBackToTheSamePayload) {
    const Payload p = full_payload();
    const auto b = pb::encode_payload(p);
    auto back = pb::decode_payload(b);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, p);
}

// -5 shows here as 4294967291 (2^32 - 5) in int_value and as 18446744073709551611 (2^64 - 5) in
// long_value, because the fields carry unsigned bits and the datatype alone gives them a sign.
// 0xbfd0000000000000 is the double -0.25.
TEST(PayloadWriter, ProtocReadsTheSameFields) {
    if (!pb_test::have_protoc()) GTEST_SKIP() << "protoc (protobuf-compiler) is not installed";
    const auto text = pb_test::decode_raw(pb::encode_payload(full_payload()));
    ASSERT_TRUE(text) << "protoc refused the bytes";
    // protoc --decode_raw (libprotoc 3.21): fields by number in byte order, fixed32/fixed64 in hex; a
    // length-delimited field that parses as a message is shown as one.
    EXPECT_EQ(*text,
              "1: 1700000000000\n"
              "2 {\n  1: \"temp\"\n  2: 7\n  3: 1700000000001\n  4: 9\n  6: 1\n  8 {\n    1: 1\n  }\n"
              "  9 {\n    1: \"\"\n  }\n  12: 0x40200000\n}\n"
              "2 {\n  2: 3\n  4: 3\n  10: 4294967291\n}\n"
              "2 {\n  2: 4\n  4: 4\n  11: 18446744073709551611\n}\n"
              "2 {\n  2: 10\n  4: 10\n  13: 0xbfd0000000000000\n}\n"
              "2 {\n  2: 11\n  4: 11\n  14: 1\n}\n"
              "2 {\n  2: 12\n  4: 12\n  15: \"h\\303\\251llo\"\n}\n"
              "2 {\n  2: 17\n  4: 17\n  16: \"\\000\\001\"\n}\n"
              "2 {\n  2: 16\n  4: 16\n  17 {\n    1: 2\n  }\n}\n"
              "2 {\n  2: 19\n  4: 19\n  18 {\n    5: 1\n  }\n}\n"
              "2 {\n  2: 0\n  4: 0\n  19: \"\\001\"\n}\n"
              "3: 300\n"
              "4: \"u-1\"\n"
              "5: \"\\336\\255\"\n");
}

// A typed value, the datatype to write it under, and the raw value expected. std::nullopt means
// that the conversion must be refused.
struct FromTypedCase {
    const char* name;
    TypedValue value;
    DataType datatype;
    std::optional<MetricValue> expected;
};

// NaN compares unequal to itself, so it serves only as an input in the table and not as an
// expected value.
const double nan = std::numeric_limits<double>::quiet_NaN();

const FromTypedCase from_typed_cases[] = {
    {"int_minus_1_int8", {TV::Int{-1}}, datatype::Int8, IntValue{4294967295u}},
    {"int_minus_1_uint8", {TV::Int{-1}}, datatype::UInt8, std::nullopt},
    {"int_minus_1_uint64", {TV::Int{-1}}, datatype::UInt64, std::nullopt},
    {"int_minus_1_int64", {TV::Int{-1}}, datatype::Int64, LongValue{18446744073709551615u}},
    {"int_300_uint8", {TV::Int{300}}, datatype::UInt8, std::nullopt},
    {"int_255_uint8", {TV::Int{255}}, datatype::UInt8, IntValue{255}},
    {"int_1000_int8", {TV::Int{1000}}, datatype::Int8, std::nullopt},
    {"int_127_int8", {TV::Int{127}}, datatype::Int8, IntValue{127}},
    {"int_minus_128_int8", {TV::Int{-128}}, datatype::Int8, IntValue{4294967168u}},
    {"int_minus_129_int8", {TV::Int{-129}}, datatype::Int8, std::nullopt},
    {"int_40000_int16", {TV::Int{40000}}, datatype::Int16, std::nullopt},
    {"int_65535_uint16", {TV::Int{65535}}, datatype::UInt16, IntValue{65535}},
    {"int_65536_uint16", {TV::Int{65536}}, datatype::UInt16, std::nullopt},
    {"int_2p31_int32", {TV::Int{2147483648}}, datatype::Int32, std::nullopt},
    {"int_2p32_uint32", {TV::Int{4294967296}}, datatype::UInt32, std::nullopt},
    {"int_uint32_max", {TV::Int{4294967295}}, datatype::UInt32, IntValue{4294967295u}},
    {"uint_2p32_plus_5_uint32", {TV::UInt{4294967301ull}}, datatype::UInt32, std::nullopt},
    {"int_datetime", {TV::Int{1700000000000}}, datatype::DateTime, LongValue{1700000000000}},
    {"int_float", {TV::Int{3}}, datatype::Float, FloatValue{3}},
    {"int_double", {TV::Int{-3}}, datatype::Double, DoubleValue{-3}},
    {"int_boolean", {TV::Int{2}}, datatype::Boolean, BooleanValue{true}},
    {"int_string", {TV::Int{2}}, datatype::String, std::nullopt},
    {"int_unknown_code", {TV::Int{2}}, 99, std::nullopt},
    {"uint_2p63_uint64", {TV::UInt{1ull << 63}}, datatype::UInt64, LongValue{1ull << 63}},
    {"uint_2p63_int64", {TV::UInt{1ull << 63}}, datatype::Int64, std::nullopt},
    {"uint_2p63_double", {TV::UInt{1ull << 63}}, datatype::Double, std::nullopt},
    {"uint_300_uint8", {TV::UInt{300}}, datatype::UInt8, std::nullopt},
    {"double_2_9_int32", {TV::Double{2.9}}, datatype::Int32, IntValue{2}},
    {"double_minus_2_9_int32", {TV::Double{-2.9}}, datatype::Int32, IntValue{4294967294u}},
    {"double_minus_2_9_uint32", {TV::Double{-2.9}}, datatype::UInt32, std::nullopt},
    {"double_300_uint8", {TV::Double{300.0}}, datatype::UInt8, std::nullopt},
    {"double_0_5_boolean", {TV::Double{0.5}}, datatype::Boolean, BooleanValue{false}},
    {"double_nan_int64", {TV::Double{nan}}, datatype::Int64, LongValue{0}},
    {"double_huge_int64", {TV::Double{1e300}}, datatype::Int64, LongValue{9223372036854775807u}},
    {"double_to_float", {TV::Double{0.1}}, datatype::Float, FloatValue{0.1f}},
    {"float_to_double", {TV::Float{0.5f}}, datatype::Double, DoubleValue{0.5}},
    {"boolean_uint8", {TV::Boolean{true}}, datatype::UInt8, IntValue{1}},
    {"boolean_int64", {TV::Boolean{true}}, datatype::Int64, LongValue{1}},
    {"boolean_datetime", {TV::Boolean{false}}, datatype::DateTime, LongValue{0}},
    {"boolean_float", {TV::Boolean{true}}, datatype::Float, FloatValue{1}},
    {"boolean_boolean", {TV::Boolean{true}}, datatype::Boolean, BooleanValue{true}},
    {"boolean_text", {TV::Boolean{true}}, datatype::Text, std::nullopt},
    {"datetime_datetime", {TV::DateTime{5}}, datatype::DateTime, LongValue{5}},
    {"datetime_uint64", {TV::DateTime{5}}, datatype::UInt64, LongValue{5}},
    {"datetime_int64", {TV::DateTime{5}}, datatype::Int64, std::nullopt},
    {"text_string", {TV::Text{"x"}}, datatype::String, StringValue{"x"}},
    {"text_uuid", {TV::Text{"x"}}, datatype::UUID, StringValue{"x"}},
    {"text_datetime", {TV::Text{"x"}}, datatype::DateTime, std::nullopt},
    {"bytes_file", {TV::Bytes{{1}}}, datatype::File, BytesValue{{1}}},
    {"bytes_dataset", {TV::Bytes{{1}}}, datatype::DataSet, DatasetValue{{1}}},
    {"bytes_template", {TV::Bytes{{1}}}, datatype::Template, TemplateValue{{1}}},
    {"bytes_property_set", {TV::Bytes{{1}}}, datatype::PropertySet, std::nullopt},
    {"bytes_unknown_code", {TV::Bytes{{1}}}, 99, BytesValue{{1}}},
    {"bytes_string", {TV::Bytes{{1}}}, datatype::String, std::nullopt},
    {"decoded_dataset", {DataSet{}}, datatype::DataSet, std::nullopt},
};

// Carries no state of its own. It exists so that each row of the table runs as a test of its own.
class FromTyped : public testing::TestWithParam<FromTypedCase> {};

TEST_P(FromTyped, ConvertsOrRefuses) {
    const auto& c = GetParam();
    EXPECT_EQ(metric_value_from_typed(c.value, c.datatype), c.expected);
}

// The row name becomes part of the test name, so the names must be unique and made of letters,
// digits and underscores. The suite is registered as Values/FromTyped, which keeps it apart from
// the plain FromTyped test below.
INSTANTIATE_TEST_SUITE_P(Values, FromTyped, testing::ValuesIn(from_typed_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FromTyped, WhatFitsReadsBackAsTheSameNumber) {
    // Every integer value the writer accepts under a datatype reads back, through the reader's typing,
    // as the number it was given.
    const DataType types[] = {datatype::Int8, datatype::Int16, datatype::Int32, datatype::Int64,
                              datatype::UInt8, datatype::UInt16, datatype::UInt32, datatype::UInt64};
    // For each width the limits and the first number beyond them, such as 127 and 128, or -128 and
    // -129.
    const std::int64_t values[] = {0, 1, -1, 127, 128, -128, -129, 255, 256, 32767, 32768, -32768, -32769, 65535,
                                   65536, 2147483647, 2147483648, -2147483648, -2147483649, 4294967295, 4294967296,
                                   std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()};
    for (DataType dt : types)
        for (std::int64_t n : values) {
            auto raw = metric_value_from_typed(TypedValue{TV::Int{n}}, dt);
            // Refused values are passed over, so this loop says nothing about which ones must be
            // refused. The table above covers that.
            if (!raw) continue;
            const TypedValue back = typed_value(*raw, dt);
            // An accepted integer reads back as Int or UInt, depending on the datatype. The else
            // branch dereferences without a check and relies on there being no third outcome. The
            // cast of n is exact there, because negative numbers are refused under the unsigned
            // types.
            if (const auto* i = back.get_if<TV::Int>()) EXPECT_EQ(i->value, n) << "datatype " << dt;
            else EXPECT_EQ(back.get_if<TV::UInt>()->value, static_cast<std::uint64_t>(n)) << "datatype " << dt;
        }
}

TEST(MetricMake, NameDatatypeAndValue) {
    // The value passes through the same conversion as in the table, so 512 under UInt16 is stored
    // as an IntValue.
    const Metric m = Metric::make("level", datatype::UInt16, TypedValue{TV::Int{512}});
    EXPECT_EQ(m.name, "level");
    EXPECT_EQ(m.datatype, datatype::UInt16);
    EXPECT_EQ(m.value, (MetricValue{IntValue{512}}));
    EXPECT_FALSE(m.alias || m.timestamp || m.metadata || m.properties || m.is_historical || m.is_transient || m.is_null);

    // 300 does not fit UInt8. The metric is still made, with its name and datatype but without a
    // value, and it is not marked null. A caller has to look at value to notice the refusal.
    const Metric refused = Metric::make("level", datatype::UInt8, TypedValue{TV::Int{300}});
    EXPECT_FALSE(refused.value);
    EXPECT_FALSE(refused.is_null);
    EXPECT_EQ(refused.datatype, datatype::UInt8);
}

}  // namespace
