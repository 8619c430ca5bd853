/*
 * Maps tag readings, pair verdicts and differences to the text, glyph and colour tone of a grid
 * cell. The reading functions rely on reading_of, whose null answer leads to the offline or no
 * value look. Staleness outranks quality, so a stale reading shows as a warning whatever its
 * quality. Tones stay abstract until tone_colour looks them up in the theme.
 */
#include "fusion/row_texts.hpp"

#include "fmt/display.hpp"
#include "fusion/value_text.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace halvex::fusion::tags {
namespace {

namespace icons = tessel_ui::icons;
using halvex::Quality;

const Reading* reading_of(const TagReading& r) { return std::get_if<Reading>(&r); }

// The value text of a reading in its tone: stale in the warning colour, idle muted.
ValueCell value_of(const Reading& reading, const TagReading& whole) {
    ValueCell cell;
    cell.text = halvex::display::value_text(whole);
    if (reading.stale) {
        cell.tone = Tone::Warning;
        cell.stale = true;
    } else if (reading.quality == Quality::Idle)
        cell.tone = Tone::Muted;
    return cell;
}

ValueCell message(std::string text) {
    ValueCell cell;
    cell.text = std::move(text);
    cell.tone = Tone::Muted;
    cell.mono = false;
    cell.tooltip = true;
    return cell;
}

}  // namespace

ValueCell tag_value_cell(const TagReading& reading) {
    if (const auto* offline = std::get_if<tag_state::Offline>(&reading)) return message(offline->message);
    const Reading* r = reading_of(reading);
    if (!r) return message("No value yet");
    // A fresh idle reading ends here as a note; a stale one goes on, so its value text stays
    // visible in the warning tone.
    if (r->quality == Quality::Idle && !r->stale) return message(r->detail.value_or("No value yet"));
    return value_of(*r, reading);
}

ValueCell pair_value_cell(const TagReading& reading) {
    const Reading* r = reading_of(reading);
    if (!r) {
        ValueCell cell;
        cell.text = halvex::display::value_text(reading);
        cell.tone = Tone::Muted;
        return cell;
    }
    return value_of(*r, reading);
}

GlyphCell quality_glyph(const TagReading& reading) {
    const Reading* r = reading_of(reading);
    if (!r) return {icons::circle, Tone::Muted};
    if (r->stale) return {icons::alert_triangle, Tone::Warning};
    switch (r->quality) {
        case Quality::Good: return {icons::check_circle_2, Tone::Good};
        case Quality::Uncertain: return {icons::alert_triangle, Tone::Warning};
        case Quality::Bad: return {icons::x_circle, Tone::Bad};
        case Quality::Idle: break;
    }
    return {icons::circle, Tone::Muted};
}

std::string age_cell(const TagReading& reading, std::int64_t now_ms) {
    const Reading* r = reading_of(reading);
    if (!r || (r->quality == Quality::Idle && !r->stale)) return {};
    return age_text(age_ms(now_ms, r->read_at));
}

std::int64_t age_ms(std::int64_t now_ms, std::int64_t at_ms) {
    std::int64_t age = 0;
    // On overflow the difference does not fit in 64 bits, so the order of the two times decides: a
    // reading from the future is 0 ms old, one from the far past gets the largest age.
    if (__builtin_sub_overflow(now_ms, at_ms, &age)) return now_ms < at_ms ? 0 : std::numeric_limits<std::int64_t>::max();
    return age < 0 ? 0 : age;
}

std::string age_text(std::int64_t ms) {
    // Rounds half a second up without adding to ms first, which would overflow at the largest age.
    // 1,499 ms gives 1 s, 1,500 ms gives 2 s, and 59,500 ms gives 60 s, hence "1 min".
    const std::int64_t s = ms <= 0 ? 0 : ms / 1000 + (ms % 1000 >= 500 ? 1 : 0);
    if (s < 60) return ::fmt::format("{} s", s);
    if (s < 3600) return ::fmt::format("{} min", s / 60);
    // The limit is inclusive: 172,800 s reads "48 h 0 min", one second more "2 days".
    if (s <= 2 * 86400) return ::fmt::format("{} h {} min", s / 3600, s % 3600 / 60);
    return ::fmt::format("{} days", s / 86400);
}

tessel_ui::Colour tone_colour(const tessel_ui::theme::Colours& c, Tone tone) {
    switch (tone) {
        case Tone::Strong: return c.text;
        case Tone::Secondary: return c.text_secondary;
        case Tone::Muted: return c.text_muted;
        case Tone::Value: return c.code_number;
        case Tone::Good: return c.good;
        case Tone::Warning: return c.warn;
        case Tone::Bad: return c.bad;
    }
    return c.text;
}

StatusLook status_look(PairStatus status) {
    switch (status) {
        case PairStatus::Match: return {icons::check_circle_2, Tone::Good, "match", Tone::Muted};
        case PairStatus::Mismatch: return {icons::equal_not, Tone::Bad, "mismatch", Tone::Bad};
        case PairStatus::Stale: return {icons::hourglass, Tone::Warning, "stale", Tone::Warning};
        case PairStatus::NoSource: return {icons::circle, Tone::Muted, "no source", Tone::Muted};
        case PairStatus::NoVerdict: break;
    }
    // NoVerdict and a value outside the enum both end at the dash.
    return {icons::circle, Tone::Muted, "\u2014", Tone::Muted};
}

std::string delta_text(std::optional<double> delta) {
    if (!delta) return {};
    const double d = *delta;
    const std::string sign = d < 0 ? "\u2212" : "+";
    const double magnitude = std::fabs(d);
    if (std::isnan(magnitude)) return sign + "NaN";
    if (std::isinf(magnitude)) return sign + "inf";
    // The unrounded magnitude chooses the form, so 99.999 gives "+100.00", while -1234.5 rounds to
    // 1235 and gives "−1,235".
    if (magnitude < 100) return sign + ::fmt::format("{:.2f}", magnitude);
    const double rounded = std::round(magnitude);  // halves away from zero
    // Beyond the 64-bit range the number text writes the integer in full.
    if (rounded >= 18446744073709551616.0) return sign + halvex::display::number_text(rounded);
    return sign + halvex::display::grouped_integer(std::uint64_t(rounded));
}

std::string lag_text(std::optional<std::int64_t> lag_ms) {
    if (!lag_ms) return {};
    return halvex::display::duration_text(*lag_ms);
}

}  // namespace halvex::fusion::tags
