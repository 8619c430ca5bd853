// The texts and numbers of the write views: the number rule, the Modicon reference, the guard texts
// shown before sending, the verdict, colours, words and frame bytes.
#include <mb_ui/writes/frame_bytes.hpp>
#include <mb_ui/writes/write_dialog.hpp>
#include <mb_ui/writes/write_value.hpp>

#include <mb_core/examples.hpp>
#include <mb_core/frame.hpp>

#include <gtest/gtest.h>

namespace {

using mb_core::Register;
using mb_core::RegisterKind;
using mb_core::Scale;
using mb_core::ValueType;
namespace writes = mb_ui::writes;

// Builds a writable holding register with no limits, unit or group, so a test sees only the effect
// of the type and scale it passes, plus whatever it sets afterwards.
Register holding(ValueType type, Scale scale = {}) {
    Register r;
    r.name = "reg";
    r.kind = RegisterKind::Holding;
    r.type = type;
    r.scale = scale;
    r.writable = true;
    return r;
}

const Register& cold_room(std::string_view name) {
    // Static, because the function returns a reference into these maps; with a local copy it would
    // dangle.
    static const auto maps = mb_core::examples::example_maps();
    for (const auto& r : maps.front().second.registers)
        if (r.name == name) return r;
    // A misspelt name ends the calling test with an exception instead of handing back some other
    // register.
    throw std::runtime_error("no such register");
}

TEST(WriteNumberRule, DecimalsFollowTheScale) {
    struct Case {
        Register reg;
        unsigned decimals;
        double number;
        const char* text;
    };
    // Unscaled floats get one decimal and plain integers none. A fractional scale sets the count:
    // 0.001 gives three, 0.25 gives one, so 0.75 reads 0.8. The count stops at four, so with
    // 0.00001 the number 0.00012 reads 0.0001. A scale of 0 has no usable size and falls back to
    // no decimals.
    const Case cases[] = {
        {holding(ValueType::F32), 1, 21.27, "21.3"},
        {holding(ValueType::F64), 1, 3, "3.0"},
        {holding(ValueType::I16, Scale::div(10)), 1, 12.34, "12.3"},
        {holding(ValueType::U16, Scale::mul(0.001)), 3, 1.5, "1.500"},
        {holding(ValueType::U16, Scale::mul(0.25)), 1, 0.75, "0.8"},
        {holding(ValueType::U16, Scale::mul(0.00001)), 4, 0.00012, "0.0001"},
        {holding(ValueType::U16, Scale::mul(2)), 0, 40, "40"},
        {holding(ValueType::U16, Scale::mul(0)), 0, 7, "7"},
        {holding(ValueType::F32, Scale::mul(0.1)), 1, 2.27, "2.3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(writes::value_decimals(c.reg), c.decimals) << c.text;
        EXPECT_EQ(writes::number_text(c.reg, c.number), c.text);
    }
}

// The text is a digit for the kind followed by the address plus one, padded to four digits.
// Address 9998 gives 4 and 9999; address 9999 gives 4 and 10000, which makes the reference six
// characters long. Leading zeros count, so coils keep their 0 in front.
TEST(WriteTexts, ModiconReferencePadsToFourDigitsThenFive) {
    EXPECT_EQ(writes::modicon_reference(0, RegisterKind::Holding), "40001");
    EXPECT_EQ(writes::modicon_reference(9998, RegisterKind::Holding), "49999");
    EXPECT_EQ(writes::modicon_reference(9999, RegisterKind::Holding), "410000");
    EXPECT_EQ(writes::modicon_reference(5, RegisterKind::Coil), "00006");
    EXPECT_EQ(writes::modicon_reference(0, RegisterKind::Input), "30001");
    EXPECT_EQ(writes::modicon_reference(65535, RegisterKind::Discrete), "165536");
}

TEST(WriteIssue, TheEnginesGuardsAreShownBeforeSending) {
    const auto maps = mb_core::examples::example_maps();
    // Refers into the local maps, while interval comes from the static copy in cold_room, so the
    // register and the list hold equal but separate objects.
    const auto& registers = maps.front().second.registers;
    const Register& interval = cold_room("defrost_interval");
    const std::vector<std::uint16_t> thirty{30};
    EXPECT_EQ(writes::write_issue(interval, registers, thirty, 10, false), "defrost_interval: 30 is outside 1..=24");
    EXPECT_EQ(writes::write_issue(interval, registers, std::vector<std::uint16_t>{12}, 10, false), std::nullopt);
    // Unit 0 is refused unless the last argument allows it: the same call with true, just below,
    // gives no issue. Value 12 is within limits, so the unit alone decides these cases.
    EXPECT_EQ(writes::write_issue(interval, registers, std::vector<std::uint16_t>{12}, 0, false),
              "unit 0 is broadcast: every device on the line would apply it, and none answers");
    EXPECT_EQ(writes::write_issue(interval, registers, std::vector<std::uint16_t>{12}, 0, true), std::nullopt);
    EXPECT_EQ(writes::write_issue(interval, registers, std::vector<std::uint16_t>{12}, 248, false), "unit 248 is outside 1..=247");
    // clock_day is one member of the group "clock". A single word covers that member only, so the
    // write is refused although its value is not the complaint.
    EXPECT_EQ(writes::write_issue(cold_room("clock_day"), registers, std::vector<std::uint16_t>{5}, 10, false),
              "group \"clock\" must be written together; the block covers only part of it");
    // A register of its own (no map) is checked alone.
    EXPECT_EQ(writes::write_issue(interval, {}, thirty, 10, false), "defrost_interval: 30 is outside 1..=24");
}

TEST(WriteTexts, VerdictNamesTheDevicesLimitWhenItHasOne) {
    Register r = holding(ValueType::U16);
    r.unit = "\u00B0C";
    r.min = 0;
    r.max = 100;
    EXPECT_EQ(writes::verdict_text(r, true), "matches");
    EXPECT_EQ(writes::verdict_text(r, false), "diverges: the device accepted the write but clamped it to its own limit (0 \u2026 100 \u00B0C).");
    // With no limits to name, the text must not claim a clamp to a range; it falls back to the
    // general wording.
    r.min.reset();
    r.max.reset();
    EXPECT_EQ(writes::verdict_text(r, false), "diverges: the device accepted the write but clamped it or changed it.");
    EXPECT_TRUE(writes::words_match(std::vector<std::uint16_t>{100, 101}, std::vector<std::uint16_t>{100, 101}));
    EXPECT_FALSE(writes::words_match(std::vector<std::uint16_t>{100, 101}, std::vector<std::uint16_t>{100, 102}));
    // Differing lengths count as a mismatch even when the shared words are equal, so a short
    // read-back does not pass as verified.
    EXPECT_FALSE(writes::words_match(std::vector<std::uint16_t>{100, 101}, std::vector<std::uint16_t>{100}));
}

TEST(WriteTexts, ConnectionColoursInEveryHexForm) {
    using writes::Rgba;
    // Short forms double each digit, so a becomes AA and the fourth digit 8 becomes alpha 0x88.
    // Without alpha digits the colour is opaque, 255.
    EXPECT_EQ(writes::parse_colour("#abc"), (Rgba{0xAA, 0xBB, 0xCC, 255}));
    EXPECT_EQ(writes::parse_colour("#AABBCC"), (Rgba{0xAA, 0xBB, 0xCC, 255}));
    EXPECT_EQ(writes::parse_colour("#abc8"), (Rgba{0xAA, 0xBB, 0xCC, 0x88}));
    EXPECT_EQ(writes::parse_colour("#11223344"), (Rgba{0x11, 0x22, 0x33, 0x44}));
    // Covers a wrong digit count, a missing #, digits that are not hex, and empty text; each gives
    // nullopt rather than a default colour.
    for (const char* bad : {"#12345", "red", "", "#", "#ggg", "123456"}) EXPECT_EQ(writes::parse_colour(bad), std::nullopt) << bad;
}

TEST(TypedName, MatchesTrimmedAndCaseSensitive) {
    EXPECT_TRUE(writes::typed_name_matches("setpoint", "setpoint"));
    EXPECT_TRUE(writes::typed_name_matches("  setpoint\t", "setpoint"));
    EXPECT_FALSE(writes::typed_name_matches("Setpoint", "setpoint"));
    EXPECT_FALSE(writes::typed_name_matches("setpoin", "setpoint"));
    EXPECT_FALSE(writes::typed_name_matches("", "setpoint"));
    // Blanks are trimmed before comparing, so a single space becomes empty text and matches a
    // register whose name is empty.
    EXPECT_TRUE(writes::typed_name_matches(" ", ""));
}

TEST(LinkFailureText, OnlyTheEnginesLinkTexts) {
    // "not connected" counts when it is the whole text or is followed by a colon and a reason.
    // "not connectedness" below shows that a bare prefix test would accept too much.
    for (const char* down : {"disconnected", "not connected", "connection lost", "not connected: Connection refused"})
        EXPECT_TRUE(writes::link_failure_text(down)) << down;
    for (const char* other : {"exception 2: illegal data address", "not connectedness", "timed out after 1000 ms"})
        EXPECT_FALSE(writes::link_failure_text(other)) << other;
}

TEST(ParseWord, TheBlockValueRule) {
    struct Case {
        const char* text;
        std::optional<std::uint16_t> word;
    };
    // Decimal input may run from -32768 to 65535, so one word can be typed signed or unsigned: -1
    // becomes 0xFFFF and -32768 becomes 0x8000. Hex takes 0x or 0X and up to 0xFFFF. Outer blanks
    // and one plus sign are accepted, the plus even after 0x, while a minus there, separators and
    // fractions are refused.
    const Case cases[] = {
        {"0", 0},          {"65535", 0xFFFF}, {"65536", std::nullopt}, {"-32768", 0x8000}, {"-32769", std::nullopt},
        {"0x", std::nullopt}, {"0x0", 0},     {"0xFFFF", 0xFFFF},      {"0x10000", std::nullopt}, {"0X1a", 0x1A},
        {"+7", 7},          {"1,000", std::nullopt}, {"12.5", std::nullopt}, {" 0x00ff ", 0x00FF}, {"-1", 0xFFFF},
        {"0x+1F", 0x1F},    {"0x-1", std::nullopt},  {"", std::nullopt},   {"+", std::nullopt},   {"+-1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(writes::parse_word(c.text), c.word) << '"' << c.text << '"';
}

TEST(HighlightJob, UnitFunctionDataAndCrcAreToldApart) {
    const auto& c = tessel_ui::theme::DARK;
    // Eight bytes split by position: the first is the unit, the second the function, the last two
    // the CRC, and the four between them data.
    const std::vector<std::uint8_t> bytes{0x01, 0x10, 0x00, 0x64, 0x00, 0x01, 0xAB, 0xCD};
    const auto job = writes::highlight_job(bytes, c, 12);
    ASSERT_EQ(job.sections.size(), 8u);
    EXPECT_EQ(job.text, "01100064000" "1ABCD");
    EXPECT_EQ(job.sections[0].leading_space, 0);
    // The gaps between bytes come from spacing and not from characters, so the job's text stays
    // plain hex digits. The first byte has no gap in front of it.
    for (std::size_t i = 1; i < 8; ++i) EXPECT_EQ(job.sections[i].leading_space, 6);
    EXPECT_EQ(job.sections[0].format.colour, tessel_ui::Colour::rgb(0xc77dbb));
    EXPECT_EQ(job.sections[1].format.colour, tessel_ui::Colour::rgb(0xcf8e6d));
    for (std::size_t i = 2; i < 6; ++i) EXPECT_EQ(job.sections[i].format.colour, c.text_secondary);
    for (std::size_t i = 6; i < 8; ++i) {
        EXPECT_EQ(job.sections[i].format.colour, c.text_muted);
        EXPECT_TRUE(job.sections[i].format.underline.visible());
    }
    // With three bytes the second is a CRC byte.
    const auto short_job = writes::highlight_job(std::vector<std::uint8_t>{1, 2, 3}, c, 12);
    // The last two bytes are taken as CRC first, and that wins over the function position: of
    // three bytes, indexes 1 and 2 are CRC.
    EXPECT_EQ(short_job.sections[1].format.colour, c.text_muted);
    EXPECT_TRUE(writes::highlight_job({}, c, 12).sections.empty());
    // A single byte is fewer than a CRC needs, yet it still gives one section.
    EXPECT_EQ(writes::highlight_job(std::vector<std::uint8_t>{7}, c, 12).sections.size(), 1u);
}

}  // namespace
