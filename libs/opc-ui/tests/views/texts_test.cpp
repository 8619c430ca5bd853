/*
 * Pins down how values, types, endpoints and service names are turned into short texts, and how a
 * value is encoded to bytes. The tests share no state and can run in any order. Where there are
 * many inputs, a local table is walked in one loop, and each failure is labelled with its input,
 * so one wrong row does not hide the others. The inputs sit mostly at the borders where a rule
 * changes, so a new rule needs a row on either side of its border.
 */
#include <opc_ui/views/texts.hpp>
#include <opc_ui/trace/trace_store.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(Texts, GroupedNumbers) {
    struct Case {
        double value;
        std::uint8_t decimals;
        const char* text;
    };
    // Rounding comes before grouping and before the sign: 999.996 becomes 1,000.00 and gains a
    // separator, and -0.004 becomes zero and loses its minus. 0.125 is exact in binary, so it is a
    // true tie, and it goes to the even digit, 0.12. NaN and infinity ignore the number of
    // decimals.
    const Case cases[] = {
        {1234567.891, 2, "1,234,567.89"}, {-1234.4, 0, "-1,234"}, {999.996, 2, "1,000.00"}, {100, 0, "100"},
        {-0.004, 2, "0.00"},              {1234, 0, "1,234"},     {123, 0, "123"},          {0.125, 2, "0.12"},
        {-0.0, 0, "0"},                   {-12.5, 1, "-12.5"},    {1e6, 3, "1,000,000.000"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "NaN"},
        {std::numeric_limits<double>::infinity(), 0, "inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(opc_ui::views::format_grouped(c.value, c.decimals), c.text) << c.value;
}

TEST(Texts, ValueTypeNames) {
    using opc_core::BuiltinType;
    using opc_core::Value;
    using opc_core::Variant;
    using opc_core::VariantArray;
    EXPECT_EQ(opc_ui::views::value_type_text(Value{}), "Null");
    EXPECT_EQ(opc_ui::views::value_type_text(Value{Variant{opc_core::LocalizedText{"en", "x"}}}), "LocalizedText");
    EXPECT_EQ(opc_ui::views::value_type_text(Value{VariantArray{BuiltinType::Int32, std::vector<Variant>{Variant{std::int32_t{1}}}, {}}}),
              "Int32[]");
    // The element type comes from the array's declared type and not from its elements, so an array
    // without any still has a name.
    EXPECT_EQ(opc_ui::views::value_type_text(Value{VariantArray{BuiltinType::Double, std::nullopt, {}}}), "Double[]");
    // A structure is shown by its own type name, not by a general word for structures.
    EXPECT_EQ(opc_ui::views::value_type_text(Value{Variant{opc_core::Structure{"PumpState", {}}}}), "PumpState");
}

// Sets the value alone; the other fields keep their defaults.
opc_core::DataValue with_value(opc_core::Value value) {
    opc_core::DataValue d;
    d.value = std::move(value);
    return d;
}

TEST(Texts, ValueBytes) {
    using opc_core::Value;
    using opc_core::Variant;
    // The bytes are an OPC UA binary Variant: first the type number, then the content. The
    // two-byte 0x1234 follows its type byte 0x05 with the low byte first, as 0x34, 0x12.
    EXPECT_EQ(opc_ui::views::value_bytes(with_value(Value{Variant{true}})), (std::vector<std::uint8_t>{0x01, 0x01}));
    EXPECT_EQ(opc_ui::views::value_bytes(with_value(Value{})), std::vector<std::uint8_t>{0x00});
    EXPECT_EQ(opc_ui::views::value_bytes(with_value(Value{Variant{std::uint16_t{0x1234}}})),
              (std::vector<std::uint8_t>{0x05, 0x34, 0x12}));
    EXPECT_EQ(opc_ui::views::value_bytes(opc_core::DataValue{}), std::vector<std::uint8_t>{0x00}) << "an absent value is null";
    // A structure gives no bytes at all, which keeps it distinct from null with its single 0x00.
    EXPECT_TRUE(opc_ui::views::value_bytes(with_value(Value{Variant{opc_core::Structure{"PumpState", {}}}})).empty());
}

TEST(Texts, EndpointLabels) {
    struct Case {
        const char* host;
        std::uint16_t port;
        const char* label;
    };
    const Case cases[] = {
        {"10.0.0.15", 4840, "10.0.0.15:4840"},   {"::1", 4841, "[::1]:4841"},
        {"10.0.0.15.example", 4840, "10:4840"},  {"plc-01.plant.local", 4840, "plc-01:4840"},
        {"localhost", 53530, "localhost:53530"}, {"10.0.0.015", 1, "10:1"},
        {"fe80::1", 4840, "[fe80::1]:4840"},       {"256.1.1.1", 2, "256:2"},
        {"", 4840, ":4840"},
    };
    for (const Case& c : cases) EXPECT_EQ(opc_ui::views::endpoint_label(c.host, c.port), c.label) << c.host;
}

TEST(Texts, TraceServiceGroups) {
    using opc_ui::trace::service_group;
    struct Case {
        const char* name;
        std::uint8_t group;
    };
    // The match is on the start of the name and minds case: "Calls" is in the group of Call, but
    // "Cal" is too short and "publishRequest" starts with the wrong letter. "RepublishRequest" and
    // "HistoryReadRequest" hold a known word further in, which does not count, so both land in
    // group 3.
    const Case cases[] = {
        {"PublishRequest", 0}, {"PublishResponse", 0}, {"Publish", 0},        {"RepublishRequest", 3},
        {"Publ", 3},           {"publishRequest", 3},  {"ReadRequest", 1},    {"WriteResponse", 1},
        {"Writ", 3},           {"Read", 1},            {"BrowseNextRequest", 2}, {"CallResponse", 2},
        {"Calls", 2},          {"HistoryReadRequest", 3}, {"", 3},           {"Cal", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(service_group(c.name), c.group) << c.name;
    // A missing name is treated like an empty one.
    EXPECT_EQ(service_group(std::nullopt), 3);
}

}  // namespace
