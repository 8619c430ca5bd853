/*
 * Checks three small view helpers against fixed inputs: reading a hex colour, picking the common
 * name out of a certificate subject, and writing a date in the process's time zone. Input that the
 * first two cannot use gives the default colour or the unchanged subject.
 */
#include <mqtt_ui/views/utilities.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <ctime>

namespace {

TEST(MqttUtilities, HexColours) {
    const mqtt_ui::views::Rgba swatch{0xC9, 0x91, 0x2C, 255};
    for (const char* text : {"#C9912C", "##C9912C", "C9912C", "#c9912c"}) EXPECT_EQ(mqtt_ui::views::parse_hex_color(text), swatch) << text;
    // A plus sign is taken as part of the number, so six characters give 0x012345; a minus sign is
    // refused below.
    EXPECT_EQ(mqtt_ui::views::parse_hex_color("+12345"), (mqtt_ui::views::Rgba{0x01, 0x23, 0x45, 255}));
    for (const char* text : {"#ABC", "#C9912C80", "", "###", "#C9912G", "#+", "#-12345"})
        EXPECT_EQ(mqtt_ui::views::parse_hex_color(text), mqtt_ui::views::Rgba{}) << text;
}

TEST(MqttUtilities, CommonNames) {
    EXPECT_EQ(mqtt_ui::views::common_name("O=Acme, CN=broker.example, C=DE"), "CN=broker.example");
    EXPECT_EQ(mqtt_ui::views::common_name("O=Acme, cn=broker"), "O=Acme, cn=broker");
    EXPECT_EQ(mqtt_ui::views::common_name("O=Acme, XCN=a"), "O=Acme, XCN=a");
    EXPECT_EQ(mqtt_ui::views::common_name(""), "");
}

TEST(MqttUtilities, DatesAreLocal) {
    hvx_test::ScopedEnv utc("TZ", "UTC");
    // The C library reads TZ again here; setting the variable alone need not change the zone
    // already in use.
    tzset();
    EXPECT_EQ(mqtt_ui::views::format_date_ms(0), "1970-01-01");
    EXPECT_EQ(mqtt_ui::views::format_date_ms(-1), "1969-12-31");
    EXPECT_EQ(mqtt_ui::views::format_date_ms(1798369200000), "2026-12-27");
    // The whole range of the input is a range of dates that can be written.
    EXPECT_EQ(mqtt_ui::views::format_date_ms(std::numeric_limits<std::int64_t>::max()), "292278994-08-17");
    EXPECT_EQ(mqtt_ui::views::format_date_ms(std::numeric_limits<std::int64_t>::min()), "-292275055-05-16");
    {
        hvx_test::ScopedEnv west("TZ", "America/New_York");
        tzset();
        EXPECT_EQ(mqtt_ui::views::format_date_ms(0), "1969-12-31");
    }
    tzset();
}

}  // namespace
