// What the fusion page's two grids show in their cells: value texts with their colour and style,
// quality and verdict glyphs, ages, differences and lags. Pure, cheap and run for every visible row.
#pragma once

#include "registry/tag_detail.hpp"

#include <halvex/tag_reading.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvex::fusion::tags {

// The theme colour a cell text or glyph takes.
enum class Tone : std::uint8_t { Strong, Secondary, Muted, Value, Good, Warning, Bad };
tessel_ui::Colour tone_colour(const tessel_ui::theme::Colours& colours, Tone tone);

// A value cell: its text, colour and, for a stale value, italic with a line of its colour.
struct ValueCell {
    std::string text;
    Tone tone = Tone::Value;
    bool mono = true;     // 12.5 monospace; else a message in 12 proportional
    bool stale = false;   // italic, decorated
    bool tooltip = false;  // hovering shows the whole text
};

// The tags grid's value: the offline message, "No value yet", an idle reading's note, else the
// value text (stale in the warning colour, idle muted).
ValueCell tag_value_cell(const TagReading& reading);
// The pairs grid's value: always the value text ("offline", "—" muted).
ValueCell pair_value_cell(const TagReading& reading);

struct GlyphCell {
    tessel_ui::icons::Glyph glyph;
    Tone tone = Tone::Muted;
    bool operator==(const GlyphCell&) const = default;
};
// The quality column: offline or no value, stale, then by quality.
GlyphCell quality_glyph(const TagReading& reading);

// The "updated" column: empty while there is no value to date (offline, none yet, idle and not
// stale); else the age of the reading at `now_ms`.
std::string age_cell(const TagReading& reading, std::int64_t now_ms);

// How old a reading taken at `at_ms` is at `now_ms`, saturating so that a time far in the past or
// the future cannot overflow (a reading from the future is 0 ms old).
std::int64_t age_ms(std::int64_t now_ms, std::int64_t at_ms);

// An age in whole seconds: "{} s" below a minute, "{} min" below an hour, "{} h {} min" up to two
// days, "{} days" beyond; a negative age reads as 0 s.
std::string age_text(std::int64_t ms);

// The gateway check's verdict on a pair, numbered as `halvex::verdict_number` counts; not numbers
// shows as no verdict.
enum class PairStatus : std::uint8_t { Match = 0, Mismatch = 1, Stale = 2, NoSource = 3, NoVerdict = 4 };

struct StatusLook {
    tessel_ui::icons::Glyph glyph;
    Tone glyph_tone = Tone::Muted;
    std::string_view check;  // the "check" column's text
    Tone check_tone = Tone::Muted;
};
StatusLook status_look(PairStatus status);

// "+12.50", "−1,234" (U+2212): two decimals below 100, else rounded half away from zero with
// thousands commas; zero and NaN take "+"; empty without a difference.
std::string delta_text(std::optional<double> delta);
// The publishing lag as a duration ("999 ms", "1.5 s", "2 min"); empty without one.
std::string lag_text(std::optional<std::int64_t> lag_ms);

// One pair's result of the gateway check: a row of the pairs grid and what the pair inspector shows.
// It owns all its texts; nothing in it refers back into the project or the registry.
struct PairCheck {
    std::string id;
    std::string label;
    std::optional<double> delta;      // published minus source
    std::optional<std::int64_t> lag;  // ms, published timestamp minus source read
    PairStatus status = PairStatus::NoVerdict;
    registry::TagDetail source;
    registry::TagDetail published;
    std::optional<double> tolerance;  // the pair's own; none for the default
    std::string source_id;
    std::string published_id;
    std::string via;
    halvex::Outcome outcome = halvex::outcome::NotNumbers{};  // the verdict with its name or note
    std::vector<halvex::Decoding> source_decodings;           // of the current source reading
};

}  // namespace halvex::fusion::tags
