// The notices the views put above or inside their content when something needs explaining.
// The callout of the item views: a glyph for its kind, a short title, a sentence of body text and,
// optionally, a small extra area (a button). It wraps to the width it has and moves the extra area
// under the text when narrow. The seven places the item views show one each have their kind, glyph
// colour, tint and the patterns of their texts ("{}" marks what the view fills in); the views show
// them through `show_callout` so that each use looks the same wherever it appears.
// The notice panel of the node views (why a node cannot be written, what a call needs): a raised
// panel of styled segments with neither title nor extra area, and the styled paragraph inside it,
// which the OPC UA dialogs lay out too.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/rect.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace opc_ui::views {

enum class CalloutKind : std::uint8_t { Info = 0, Warning = 1, Error = 2 };

// U+E0F9 (info), U+E193 (warning), U+E084 (error).
std::string_view callout_glyph(CalloutKind kind);

// Below this available width the extra area goes on its own row under the text. The icon-label
// callouts (rows.hpp) go by it too: at least this wide they put the row on one wrapped line;
// narrower ones stack it.
inline constexpr float callout_wide_from = 480;

// Draws the extra area into the ui it is given; a callout may have none.
using CalloutExtra = std::function<void(tessel_ui::Ui&)>;

struct CalloutSpec {
    float available_width = 0;  // where the callout's frame starts, measured before opening it
    CalloutKind kind = CalloutKind::Info;
    tessel_ui::Colour glyph_colour;
    std::string_view title;  // may be empty
    std::string_view body;
    CalloutExtra extra;
};

// The callout alone: the available width less 20 wide, at least 28 high. Returns the region it
// used (rounded to 1/32 point); the ui's cursor moves past it.
tessel_ui::Rect callout(tessel_ui::Ui& ui, const CalloutSpec& spec);

// The callout in the frame every use gives it: margins 12 left, 8 right, 4 above and below; for a
// tinted one a fill of the page colour mixed 9 % toward the glyph colour behind it; a 1 px line in
// the border colour along its bottom, on a whole device pixel. Recorded as "callout".
void framed_callout(tessel_ui::Ui& ui, CalloutSpec spec, bool tinted);

// Where the item views show a callout; `callout_use` gives each one's look and text patterns.
enum class CalloutUse : std::uint8_t {
    ItemsNotGood,      // items tab: "{} of {} items are not Good."
    PublishingPaused,  // items tab
    ConnectionEnded,   // publishing pane
    IntervalRevised,   // publishing pane: the body is the faster or slower sentence
    QueueOverflow,     // publishing pane: with the "Queue size {}" button as its extra area
    MixedUnits,        // items chart
    ServerClockOff,    // server page
};

enum class CalloutTone : std::uint8_t { Info, Warn };  // the glyph colour: info text or warning

struct CalloutUseRow {
    CalloutUse use;
    CalloutKind kind;
    CalloutTone tone;
    bool tinted;
    std::string_view title;
    std::string_view body;
};

std::span<const CalloutUseRow> callout_uses();
const CalloutUseRow& callout_use(CalloutUse use);

// The use's callout in its frame, with the texts the view filled in.
void show_callout(tessel_ui::Ui& ui, CalloutUse use, std::string_view title, std::string_view body,
                  const CalloutExtra& extra = {});

enum class SegmentStyle : std::uint8_t { Body = 0, Code = 1, MutedCode = 2, Emphasis = 3 };

// One styled piece of a paragraph.
struct TextSegment {
    SegmentStyle style = SegmentStyle::Body;
    std::string text;
    friend bool operator==(const TextSegment&, const TextSegment&) = default;
};

// Body text proportional at 12, code and muted code monospace at 11.5, emphasis "inter-medium" at
// 12 in the code colour; wrapped at the available width, without a row limit.
tessel_ui::TextJob segments_job(std::span<const TextSegment> segments, tessel_ui::Colour body, tessel_ui::Colour code,
                                tessel_ui::Colour muted);

// A panel in the raised-surface colour (radius 6; 10 px inside left and right, 8 above and below;
// 12 px outside left and right, 4 above and 10 below) with the glyph in a 14 x 18 cell, 8 px
// before the paragraph. The panel is recorded as "notice-callout".
void notice_callout(tessel_ui::Ui& ui, std::string_view icon, std::span<const TextSegment> segments);

}  // namespace opc_ui::views
