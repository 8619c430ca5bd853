/*
 * Fixes the exact text shown for Sparkplug values, timestamps, summaries, raw integers, sequence
 * numbers and datatype names. Each test feeds literals to a formatting function and compares whole
 * strings, so a changed separator or plural fails here. The cases favour the edges: non-finite
 * numbers, the ends of the 64-bit range, missing names and numbers just past a valid range.
 */
#include <mqtt_core/sparkplug/value_text.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace mqtt_core::sparkplug;
using TV = TypedValue;

TEST(ValueText, EveryVariant) {
    EXPECT_EQ(value_text({TV::Float{2.5f}}), "2.5");
    // A float is formatted at its own precision; widened to double first, 0.1f would print as
    // 0.10000000149011612.
    EXPECT_EQ(value_text({TV::Float{0.1f}}), "0.1");
    EXPECT_EQ(value_text({TV::Double{100.0}}), "100");
    EXPECT_EQ(value_text({TV::Double{1e20}}), "100000000000000000000");
    // The fewest digits that read back, not the exact binary value of a large number.
    EXPECT_EQ(value_text({TV::Float{1e20f}}), "100000000000000000000");
    EXPECT_EQ(value_text({TV::Float{3e10f}}), "30000000000");
    EXPECT_EQ(value_text({TV::Double{1e23}}), "100000000000000000000000");
    EXPECT_EQ(value_text({TV::Double{std::numeric_limits<double>::quiet_NaN()}}), "NaN");
    EXPECT_EQ(value_text({TV::Float{-std::numeric_limits<float>::infinity()}}), "-inf");
    EXPECT_EQ(value_text({TV::Double{std::numeric_limits<double>::infinity()}}), "inf");
    EXPECT_EQ(value_text({TV::Int{-5}}), "-5");
    EXPECT_EQ(value_text({TV::UInt{18446744073709551615ull}}), "18446744073709551615");
    EXPECT_EQ(value_text({TV::Boolean{false}}), "false");
    // Text is put in quotes, but a quote inside it is left unescaped.
    EXPECT_EQ(value_text({TV::Text{"a\"b"}}), "\"a\"b\"");
    EXPECT_EQ(value_text({TV::Bytes{{7}}}), "1 bytes");
    EXPECT_EQ(value_text({TV::Bytes{}}), "0 bytes");
    EXPECT_EQ(value_text({TV::DateTime{0}}), "1970-01-01T00:00:00.000Z");
}

TEST(FormatEpochMs, CivilDates) {
    using mqtt_core::format_epoch_ms;
    EXPECT_EQ(format_epoch_ms(0), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(format_epoch_ms(1700000000000), "2023-11-14T22:13:20.000Z");
    EXPECT_EQ(format_epoch_ms(999), "1970-01-01T00:00:00.999Z");
    EXPECT_EQ(format_epoch_ms(86400000), "1970-01-02T00:00:00.000Z");
    EXPECT_EQ(format_epoch_ms(951782400000), "2000-02-29T00:00:00.000Z");
    // The unsigned argument is read as signed, here -1 ms. Floor division gives day -1 and
    // 86,399,999 ms into it; truncation would give day 0 and a negative time of day.
    EXPECT_EQ(format_epoch_ms(static_cast<std::uint64_t>(-1)), "1969-12-31T23:59:59.999Z") << "signed, floor division";
    EXPECT_EQ(format_epoch_ms(253402300800000), "10000-01-01T00:00:00.000Z");
    EXPECT_EQ(format_epoch_ms(std::uint64_t{1} << 63), "-292275055-05-16T16:47:04.192Z") << "the earliest instant";
    EXPECT_EQ(format_epoch_ms((std::uint64_t{1} << 63) - 1), "292278994-08-17T07:12:55.807Z") << "the latest";
}

TEST(Summaries, DataSetTemplateMetric) {
    DataSet d;
    d.num_of_columns = 5;
    d.columns = {"a", "b", "c"};
    // The declared column count wins over the three names listed; in the next case it is unset and
    // the names are counted.
    EXPECT_EQ(dataset_summary(d), "DataSet 5 columns × 0 rows");
    DataSet one;
    one.columns = {"a"};
    one.rows.resize(1);
    EXPECT_EQ(dataset_summary(one), "DataSet 1 column × 1 row");

    Template t;
    t.is_definition = true;
    t.version = "V2";
    // Leading v letters of either case are dropped and a single v is put back: "V2" becomes v2 and
    // "vv1.2" becomes v1.2.
    EXPECT_EQ(t.kind_text(), "Template definition v2 · 0 metrics");
    Template inst;
    inst.template_ref = "Motor";
    inst.version = "vv1.2";
    inst.metrics.resize(1);
    EXPECT_EQ(inst.kind_text(), "Template Motor v1.2 · 1 metric");
    EXPECT_EQ(Template{}.kind_text(), "Template instance · 0 metrics");

    Metric m;
    m.alias = 7;
    // The alias stands in only while there is no name; the name set next replaces it.
    EXPECT_EQ(metric_summary(m), "alias 7 · no datatype");
    m.name = "pump";
    m.datatype = 99;
    EXPECT_EQ(metric_summary(m), "pump · unknown datatype 99");
    EXPECT_EQ(metric_summary(Metric{}), "no name · no datatype");
}

TEST(RawIntegerText, Forms) {
    // The signed reading is added only when it differs from the raw number. Int8 keeps the low 8
    // bits: 300 - 256 = 44, and 255 - 256 = -1, while 5 stays plain.
    EXPECT_EQ(raw_integer_text(255, datatype::Int8), "255 = -1 (Int8)");
    EXPECT_EQ(raw_integer_text(5, datatype::Int8), "5");
    EXPECT_EQ(raw_integer_text(300, datatype::Int8), "300 = 44 (Int8)");
    EXPECT_EQ(raw_integer_text(18446744073709551615ull, datatype::Int64), "18446744073709551615 = -1 (Int64)");
    EXPECT_EQ(raw_integer_text(1700000000000, datatype::DateTime), "1700000000000 · 2023-11-14T22:13:20.000Z");
    EXPECT_EQ(raw_integer_text(4294967295u, std::nullopt), "4294967295");
    // An unsigned type gets no second reading, even for a value that is out of its range.
    EXPECT_EQ(raw_integer_text(300, datatype::UInt8), "300");
}

TEST(SeqText, Range) {
    EXPECT_EQ(seq_text(255), "255");
    EXPECT_EQ(seq_text(256), "256 (Sparkplug seq is 0–255)");
}

TEST(DatatypeNames, SchemaNames) {
    EXPECT_EQ(datatype_name(0), "Unknown");
    EXPECT_EQ(datatype_name(13), "DateTime");
    EXPECT_EQ(datatype_name(21), "PropertySetList");
    EXPECT_EQ(datatype_name(22), "Int8Array");
    EXPECT_EQ(datatype_name(34), "DateTimeArray");
    // 34 is the last named number, so 35 takes the fallback text.
    EXPECT_EQ(datatype_name(35), "unknown datatype 35");
}

}  // namespace
