/*
 * Checks three small text functions through tables of inputs and expected results: number
 * formatting, the host and port label, and the group number of a service name. Each test loops
 * over its table with EXPECT, so one wrong row does not hide the next, and a failure prints the
 * input that caused it.
 */
#include <opc_ui/texts.hpp>
#include <opc_ui/trace/service_group.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Rounding comes before grouping and before the sign: 999.996 at two decimals carries into
// 1,000.00, and -0.004 becomes 0.00 without a minus. 0.125 is an exact tie in binary and goes to
// the even digit, 0.12.
TEST(Texts, GroupedNumbers) {
    struct Case {
        double value;
        std::uint8_t decimals;
        const char* text;
    };
    const Case cases[] = {
        {1234567.891, 2, "1,234,567.89"}, {-1234.4, 0, "-1,234"}, {999.996, 2, "1,000.00"}, {100, 0, "100"},
        {-0.004, 2, "0.00"},              {1234, 0, "1,234"},     {123, 0, "123"},          {0.125, 2, "0.12"},
        {-0.0, 0, "0"},                   {-12.5, 1, "-12.5"},    {1e6, 3, "1,000,000.000"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "NaN"},
        {std::numeric_limits<double>::infinity(), 0, "inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(opc_ui::format_grouped(c.value, c.decimals), c.text) << c.value;
}

TEST(Texts, EndpointLabels) {
    struct Case {
        const char* host;
        std::uint16_t port;
        const char* label;
    };
    const Case cases[] = {
        {"10.0.0.15", 4840, "10.0.0.15:4840"},   {"::1", 4841, "::1:4841"},
        {"10.0.0.15.example", 4840, "10:4840"},  {"plc-01.plant.local", 4840, "plc-01:4840"},
        {"localhost", 53530, "localhost:53530"}, {"10.0.0.015", 1, "10:1"},
        {"fe80::1", 4840, "fe80::1:4840"},       {"256.1.1.1", 2, "256:2"},
        {"", 4840, ":4840"},
    };
    for (const Case& c : cases) EXPECT_EQ(opc_ui::endpoint_label(c.host, c.port), c.label) << c.host;
}

// The rows pin a case-sensitive match on the start of the name: "Calls" is in group 2, while "Cal"
// and "HistoryReadRequest" fall to 3, as does a missing name.
TEST(Texts, TraceServiceGroups) {
    using opc_ui::trace::view::service_group;
    struct Case {
        const char* name;
        std::uint8_t group;
    };
    const Case cases[] = {
        {"PublishRequest", 0}, {"PublishResponse", 0}, {"Publish", 0},        {"RepublishRequest", 3},
        {"Publ", 3},           {"publishRequest", 3},  {"ReadRequest", 1},    {"WriteResponse", 1},
        {"Writ", 3},           {"Read", 1},            {"BrowseNextRequest", 2}, {"CallResponse", 2},
        {"Calls", 2},          {"HistoryReadRequest", 3}, {"", 3},           {"Cal", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(service_group(c.name), c.group) << c.name;
    EXPECT_EQ(service_group(std::nullopt), 3);
}

}  // namespace
