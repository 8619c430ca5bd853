/*
 * Checks how a code byte, a packet type number and a version flag together select a reason text.
 * One test compares chosen combinations, one sweeps the whole byte range to count the names, and
 * one checks the hexadecimal prefix that labels put before a name. A code without a name gives the
 * text "reserved" instead of an error, and the sweep relies on that to tell named from unnamed
 * codes.
 */
#include <mqtt_core/reason_codes.hpp>

#include <gtest/gtest.h>

namespace {

using mqtt_core::reason_code_label;
using mqtt_core::reason_code_name;

constexpr std::uint8_t CONNACK = 2, PUBACK = 4, SUBACK = 9, UNSUBACK = 11, DISCONNECT = 14, AUTH = 15;

struct NameCase {
    std::uint8_t code;
    std::uint8_t type;
    bool v5;
    const char* name;
};

// Code 0x00 changes its name with the packet type, while 0x04 keeps its name even for PUBACK. With
// v5 false, CONNACK and SUBACK have their own names, so 0x87 is reserved for CONNACK there, but
// UNSUBACK and DISCONNECT give the version 5 names.
TEST(ReasonCodes, NamesByTypeAndVersion) {
    const NameCase cases[] = {
        {0x00, SUBACK, true, "Granted QoS 0"},
        {0x00, DISCONNECT, true, "Normal disconnection"},
        {0x00, AUTH, true, "Success"},
        {0x00, PUBACK, true, "Success"},
        {0x00, CONNACK, false, "Connection Accepted"},
        {0x05, CONNACK, false, "not authorized"},
        {0x06, CONNACK, false, "reserved"},
        {0x87, CONNACK, false, "reserved"},
        {0x80, SUBACK, false, "Failure"},
        {0x02, SUBACK, false, "Success, maximum QoS 2"},
        {0x80, SUBACK, true, "Unspecified error"},
        {0x81, SUBACK, false, "reserved"},
        {0x00, DISCONNECT, false, "Normal disconnection"},  // no 3.1.1 table of its own
        {0x11, UNSUBACK, false, "No subscription existed"},
        {0x04, PUBACK, true, "Disconnect with Will Message"},
        {0x01, DISCONNECT, true, "Granted QoS 1"},
        {0x19, AUTH, true, "Re-authenticate"},
        {0x87, CONNACK, true, "Not authorized"},
        {0x8E, DISCONNECT, true, "Session taken over"},
        {0x95, DISCONNECT, true, "Packet too large"},
        {0xA2, SUBACK, true, "Wildcard Subscriptions not supported"},
        {0x03, PUBACK, true, "reserved"},
        {0x05, PUBACK, true, "reserved"},
        {0x12, PUBACK, true, "reserved"},
        {0xA3, DISCONNECT, true, "reserved"},
        {0xFF, DISCONNECT, true, "reserved"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reason_code_name(c.code, c.type, c.v5), c.name) << int(c.code) << " type " << int(c.type);
}

TEST(ReasonCodes, FortyThreeNamedCodesInVersion5) {
    int named = 0;
    // The counter is an int because an eight-bit one would wrap from 255 to 0 and never end the
    // loop.
    for (int code = 0; code < 256; ++code)
        if (reason_code_name(static_cast<std::uint8_t>(code), PUBACK, true) != "reserved") ++named;
    EXPECT_EQ(named, 43);
}

TEST(ReasonCodes, LabelHasTwoUpperCaseDigits) {
    EXPECT_EQ(reason_code_label(0x87, CONNACK, true), "0x87 Not authorized");
    // Decimal 10 shows the padding: a single digit would give 0xA, the label needs 0x0A.
    EXPECT_EQ(reason_code_label(10, PUBACK, true), "0x0A reserved");
    EXPECT_EQ(reason_code_label(0xA3, PUBACK, true), "0xA3 reserved");
}

}  // namespace
