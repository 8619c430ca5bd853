// The texts and tones of the fusion grids' cells.
#include "fusion/row_texts.hpp"

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace halvex;
using namespace halvex::fusion::tags;
using halvex::fusion::tags::Tone;
using halvex::Quality;
namespace icons = tessel_ui::icons;

// The defaults give a good, fresh reading taken at time 0, so a case names just what it is about.
Reading reading(halvex::TagValue value, Quality quality = Quality::Good, bool stale = false, std::int64_t at = 0) {
    Reading r;
    r.value = std::move(value);
    r.quality = quality;
    r.stale = stale;
    r.read_at = at;
    return r;
}

TEST(PairTexts, DifferenceAndLag) {
    // Below 100 the text has two decimals, from 100 on none. The size is judged before rounding,
    // so 99.996 becomes "+100.00" while 100 becomes "+100". Halves round away from zero (1234.5
    // gives 1,235), and the minus is U+2212, which stays even when -0.004 rounds to zero.
    const std::pair<std::optional<double>, const char*> deltas[] = {
        {-1234.4, "\u22121,234"}, {1234.5, "+1,235"},   {12.5, "+12.50"},   {0.0, "+0.00"},
        {99.996, "+100.00"},      {-0.004, "\u22120.00"}, {100, "+100"},     {std::nan(""), "+NaN"},
        {-std::numeric_limits<double>::infinity(), "\u2212inf"}, {1e20, "+100,000,000,000,000,000,000"},
        {std::nullopt, ""},
    };
    // The -1 appears only in a failure message, for the case without a difference.
    for (const auto& [delta, text] : deltas) EXPECT_EQ(delta_text(delta), text) << (delta ? *delta : -1);
    // From one second on the lag is shown in seconds, without a decimal when it is whole.
    EXPECT_EQ(lag_text(1500), "1.5 s");
    EXPECT_EQ(lag_text(2000), "2 s");
    EXPECT_EQ(lag_text(999), "999 ms");
    EXPECT_EQ(lag_text(std::nullopt), "");
}

TEST(PairTexts, EveryStatusHasItsGlyphAndCheckText) {
    EXPECT_EQ(status_look(PairStatus::Match).glyph, icons::check_circle_2);
    EXPECT_EQ(status_look(PairStatus::Match).check, "match");
    EXPECT_EQ(status_look(PairStatus::Mismatch).check_tone, Tone::Bad);
    EXPECT_EQ(status_look(PairStatus::Mismatch).glyph, icons::equal_not);
    EXPECT_EQ(status_look(PairStatus::Stale).glyph, icons::hourglass);
    EXPECT_EQ(status_look(PairStatus::Stale).check, "stale");
    EXPECT_EQ(status_look(PairStatus::NoSource).check, "no source");
    EXPECT_EQ(status_look(PairStatus::NoVerdict).check, "\u2014");
}

TEST(TagTexts, ValueCellsByReading) {
    struct Case {
        const char* name;
        TagReading reading;
        std::string text;
        Tone tone;
        bool mono, stale, tooltip;
    };
    // Idle and not stale means that no value has come yet: the cell shows the note if there is
    // one, else "No value yet", even where the reading holds a number.
    Reading idle_note = reading(std::string(), Quality::Idle);
    idle_note.detail = "Waiting for the first poll";
    // Staleness is looked at before quality, so an idle reading that is stale still shows its 5.
    // Messages are muted, not in the mono font and have a tooltip; values are the other way round
    // on the last two.
    const Case cases[] = {
        {"offline", tag_state::Offline{"pump is not connected"}, "pump is not connected", Tone::Muted, false, false, true},
        {"none yet", tag_state::NoValueYet{}, "No value yet", Tone::Muted, false, false, true},
        {"idle with a note", idle_note, "Waiting for the first poll", Tone::Muted, false, false, true},
        {"idle without", reading(std::int64_t(5), Quality::Idle), "No value yet", Tone::Muted, false, false, true},
        {"stale idle is a value", reading(std::int64_t(5), Quality::Idle, true), "5", Tone::Warning, true, true, false},
        {"good", reading(-1234567.0), "-1,234,567", Tone::Value, true, false, false},
        {"bad quality keeps the value colour", reading(true, Quality::Bad), "true", Tone::Value, true, false, false},
    };
    for (const Case& c : cases) {
        const ValueCell v = tag_value_cell(c.reading);
        EXPECT_EQ(v.text, c.text) << c.name;
        EXPECT_EQ(v.tone, c.tone) << c.name;
        EXPECT_EQ(v.mono, c.mono) << c.name;
        EXPECT_EQ(v.stale, c.stale) << c.name;
        EXPECT_EQ(v.tooltip, c.tooltip) << c.name;
    }
    // The pairs grid has no message text.
    EXPECT_EQ(pair_value_cell(tag_state::Offline{"down"}).text, "offline");
    EXPECT_EQ(pair_value_cell(tag_state::NoValueYet{}).text, "\u2014");
    EXPECT_EQ(pair_value_cell(tag_state::NoValueYet{}).tone, Tone::Muted);
    EXPECT_EQ(pair_value_cell(reading(std::int64_t(7), Quality::Idle)).tone, Tone::Muted);
    // Bytes are written as two upper-case hex digits each, with a space between them.
    EXPECT_EQ(pair_value_cell(reading(std::vector<std::uint8_t>{0x0a, 0xff})).text, "0A FF");
}

TEST(TagTexts, QualityGlyphAndAge) {
    EXPECT_EQ(quality_glyph(tag_state::Offline{"x"}), (GlyphCell{icons::circle, Tone::Muted}));
    EXPECT_EQ(quality_glyph(tag_state::NoValueYet{}), (GlyphCell{icons::circle, Tone::Muted}));
    // Staleness wins over quality here too: the reading is good, yet it gets the warning glyph.
    EXPECT_EQ(quality_glyph(reading(1.0, Quality::Good, true)), (GlyphCell{icons::alert_triangle, Tone::Warning}));
    EXPECT_EQ(quality_glyph(reading(1.0)), (GlyphCell{icons::check_circle_2, Tone::Good}));
    EXPECT_EQ(quality_glyph(reading(1.0, Quality::Uncertain)), (GlyphCell{icons::alert_triangle, Tone::Warning}));
    EXPECT_EQ(quality_glyph(reading(1.0, Quality::Bad)), (GlyphCell{icons::x_circle, Tone::Bad}));
    EXPECT_EQ(quality_glyph(reading(1.0, Quality::Idle)), (GlyphCell{icons::circle, Tone::Muted}));

    const std::int64_t now = 1'700'000'000'000;
    // Ages round to the nearest second with halves going up: 1499 ms is 1 s and 1500 ms is 2 s.
    EXPECT_EQ(age_cell(reading(1.0, Quality::Good, false, now - 1499), now), "1 s");
    EXPECT_EQ(age_cell(reading(1.0, Quality::Good, false, now - 1500), now), "2 s");
    EXPECT_EQ(age_cell(reading(1.0, Quality::Good, false, now + 5000), now), "0 s") << "a reading from the future";
    EXPECT_EQ(age_cell(reading(1.0, Quality::Idle, false, now - 9000), now), "");
    // An idle reading has an age only once it is stale, as with its value.
    EXPECT_EQ(age_cell(reading(1.0, Quality::Idle, true, now - 9000), now), "9 s");
    EXPECT_EQ(age_cell(tag_state::Offline{"x"}, now), "");
    // Subtracting the smallest int64 from `now` does not fit the type, so the age must stop at the
    // largest int64.
    EXPECT_EQ(age_cell(reading(1.0, Quality::Good, false, std::numeric_limits<std::int64_t>::min()), now),
              age_text(std::numeric_limits<std::int64_t>::max()));
    // Seconds are rounded before the unit is chosen: 59,500 ms becomes 60 s and so "1 min".
    // Minutes are cut off, so 59 min 59 s stays "59 min". Exactly two days still reads as 48
    // hours; one second more switches to days. A negative age counts as zero.
    const std::pair<std::int64_t, const char*> ages[] = {
        {59'499, "59 s"}, {59'500, "1 min"}, {3'599'000, "59 min"}, {3'600'000, "1 h 0 min"},
        {(26 * 3600 + 5 * 60) * 1000LL, "26 h 5 min"}, {2 * 86'400'000LL, "48 h 0 min"},
        {2 * 86'400'000LL + 1000, "2 days"}, {-5, "0 s"},
    };
    for (const auto& [ms, text] : ages) EXPECT_EQ(age_text(ms), text) << ms;
}

}  // namespace
