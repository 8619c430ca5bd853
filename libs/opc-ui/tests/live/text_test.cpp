// The text rules of the live state: site slugs, endpoint host and port, palette colours, event type
// names and the small number texts of the connection rows.
#include <opc_ui/views/texts.hpp>
#include <opc_ui/live/connection_rows.hpp>
#include <opc_ui/live/text.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using opc_ui::live::HostPort;
using opc_ui::live::event_type_name;
using opc_ui::live::host_and_port;
using opc_ui::live::path_file_name;
using opc_ui::live::slug;
using opc_ui::live::whole_ms;

// ASCII letters are lowered and digits kept. A run of other bytes becomes one hyphen, and none is
// left at either end, so " / " gives one hyphen and the two bytes of "ü" also give one. A name
// without ASCII letters or digits yields an empty slug, which callers must expect.
TEST(Slug, MakesSiteNamesIntoIds) {
    const std::pair<std::string, std::string> cases[] = {
        {"Line-1", "line-1"},
        {"--A--B--", "a-b"},
        {"", ""},
        {"\xc3\x96kohalle", "kohalle"},  // Ökohalle: a non-ASCII letter separates
        {"K\xc3\xbchlraum", "k-hlraum"},  // Kühlraum
        {"Hall_3", "hall-3"},
        {"  Hall 3 / Line B", "hall-3-line-b"},
        {"!?", ""},
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(slug(name), want) << name;
}

struct HostPortCase {
    const char* url;
    const char* host;
    std::uint16_t port;
};

// The port falls back to 4840, the registered OPC UA port, when it is missing, empty, above 65535
// or not wholly a number. Port 0 and a leading plus are accepted, and a user part stays in the
// host. In "[fe80::1:4850" the first colon leaves ":1:4850" as the port text, which is no number,
// so 4840 results.
TEST(HostAndPort, SplitsTheAuthority) {
    const HostPortCase cases[] = {
        {"opc.tcp://plc7:4841/UA/Server", "plc7", 4841},
        {"opc.tcp://plc7", "plc7", 4840},
        {"plc7:48400", "plc7", 48400},
        {"opc.tcp://plc7:70000", "plc7", 4840},
        {"opc.tcp://plc7:65535", "plc7", 65535},
        {"opc.tcp://plc7:", "plc7", 4840},
        {"opc.tcp://plc7:+", "plc7", 4840},
        {"opc.tcp://plc7:-1", "plc7", 4840},
        {"opc.tcp://plc7:0", "plc7", 0},
        {"opc.tcp://plc7:+4841", "plc7", 4841},
        {"opc.tcp://plc7:48a", "plc7", 4840},
        {"opc.tcp://[fe80::1]:4850/x", "fe80::1", 4850},
        {"opc.tcp://[fe80::1]", "fe80::1", 4840},
        {"opc.tcp://[fe80::1]x:4850", "fe80::1", 4840},
        {"opc.tcp://[fe80::1:4850", "[fe80", 4840},  // no closing bracket: the first ":" splits
        {"opc.tcp://user@plc7:4842", "user@plc7", 4842},
        {"", "", 4840},
    };
    for (const auto& c : cases) {
        const HostPort got = host_and_port(c.url);
        EXPECT_EQ(got.host, c.host) << c.url;
        EXPECT_EQ(got.port, c.port) << c.url;
    }
}

// A colour needs its leading "#" to match. Text without it, a colour outside the palette and empty
// text share the same grey, 6e7380.
TEST(PaletteColor, MatchesThePaletteIgnoringCase) {
    using opc_ui::live::palette_color;
    using opc_ui::live::rgba;
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"#4fa25a", rgba(0x4f, 0xa2, 0x5a)}, {"#3574F0", rgba(0x35, 0x74, 0xf0)},
        {"#7b61d1", rgba(0x7b, 0x61, 0xd1)}, {"3574f0", rgba(0x6e, 0x73, 0x80)},
        {"#000000", rgba(0x6e, 0x73, 0x80)}, {"", rgba(0x6e, 0x73, 0x80)},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(palette_color(text), want) << text;
    // The bytes are packed as 0x7b, 0x61 << 8, 0xd1 << 16 and 0xff << 24, which reads 0xffd1617b.
    EXPECT_EQ(rgba(0x7b, 0x61, 0xd1), 0xffd1617bu) << "red in the low byte, alpha 255";
}

// Only a numeric id in namespace 0 can get a name: the string "2915" and ns=2;i=2915 stay node
// ids. Namespace 0 is left out of the written form.
TEST(EventTypeName, NamesStandardTypesAndWritesOthers) {
    const std::pair<opc_core::NodeId, const char*> cases[] = {
        {{0, std::uint32_t{2915}}, "AlarmConditionType"},
        {{0, std::uint32_t{10751}}, "TripAlarmType"},
        {{0, std::string("2915")}, "s=2915"},
        {{2, std::uint32_t{2915}}, "ns=2;i=2915"},
        {{0, std::uint32_t{2052}}, "i=2052"},
        {{3, std::string("PumpAlarmType")}, "ns=3;s=PumpAlarmType"},
    };
    for (const auto& [node, want] : cases) EXPECT_EQ(event_type_name(node), want);
}

// A trailing slash is ignored. Where no ordinary name ends the path, as in "/w/..", "/" or "", the
// whole text comes back.
TEST(PathFileName, TakesTheLastOrdinaryName) {
    const std::pair<const char*, const char*> cases[] = {
        {"/w/a.uawatch.yaml", "a.uawatch.yaml"}, {"/w/dir/", "dir"},  {"/w/..", "/w/.."},
        {"/", "/"},                               {"plain.yaml", "plain.yaml"}, {"", ""},
    };
    for (const auto& [path, want] : cases) EXPECT_EQ(path_file_name(path), want) << path;
}

// Units are cut off, not rounded: 59'999 ms is 59 s. Days start at 48 hours, so one millisecond
// less still reads "47 h 59 min". A negative age counts as zero.
TEST(AgeText, SaysHowLongAnItemWasQuiet) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {90'000, "1 min"},       {59'999, "59 s"},   {7'200'000, "2 h 0 min"}, {172'800'000, "2 days"},
        {172'799'999, "47 h 59 min"}, {500, "0 s"}, {-3000, "0 s"},
    };
    for (const auto& [age, want] : cases) EXPECT_EQ(opc_ui::views::format_age(age), want) << age;
}

// Halves round up, and finite values beyond 32 bits clamp to the maximum, yet infinity gives 0
// like NaN. These cases must be caught before the cast, since converting NaN or an out-of-range
// double to an integer is undefined in C++.
TEST(WholeMs, RoundsAndClampsReadDurations) {
    const std::pair<double, std::uint32_t> cases[] = {
        {12.5, 13}, {0.4, 0}, {1e12, 4'294'967'295u}, {std::nan(""), 0}, {-3, 0}, {0, 0},
        {std::numeric_limits<double>::infinity(), 0}, {4'294'967'294.6, 4'294'967'295u},
    };
    for (const auto& [ms, want] : cases) EXPECT_EQ(whole_ms(ms), want) << ms;
}

}  // namespace
