// The strip along the bottom of the window: a row of items (labels, buttons, connection states,
// metrics and a flexible spacer) laid out to fit the bar, narrowed by priority when the window is too
// narrow, with one interaction result per item. Also the repaint that keeps a seconds display on time.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/context.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/response.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tessel_ui::chrome {

// Asks for a repaint just after the frame clock's next whole second (plus the predicted frame time),
// so a seconds display ticks over on time without continuous repaints.
void repaint_at_next_second(Context& ctx);

}  // namespace tessel_ui::chrome

namespace tessel_ui::chrome::statusbar {

struct Label {};                  // text and icon; hover only
struct Button {};                 // clickable; lit while hovered or while its menu is open
struct Status {                   // a state dot and the text; clickable
    bool live = false;
    bool pulse = false;
};
struct Metric {                   // a value (the item's text) and a small caption after it
    std::optional<Colour> swatch;
    std::optional<std::string> label;
    bool keep_value = false;      // narrowing cuts the caption first, then the value
    bool clickable = false;       // senses clicks (without a highlight), e.g. to open a menu
};
struct Spacer {};                 // takes the remaining width
using Kind = std::variant<Label, Button, Status, Metric, Spacer>;

struct Shrink {
    float min_width = 0;
    std::uint8_t priority = 0;    // lower priorities give way first
};

struct StatusItem {
    std::optional<Colour> icon_colour;  // none: the text colour
    std::optional<Colour> text_colour;  // none: text_secondary
    std::optional<Colour> fill;
    std::optional<float> min_window_width;  // left out while the window is narrower
    Kind kind = Label{};
    std::string text;
    std::optional<std::string> icon;
    std::optional<std::string> id;      // none: ("status", index)
    std::optional<Shrink> shrink;
    float extra = 0;                    // added to the measured width
    bool large = false;                 // 12-point text instead of 11
    bool mono = false;                  // machine text: monospace 12 (before `large`)
};

// The widths after fitting: items narrowed by ascending priority (each priority's share split by the
// room each item has above its minimum) while they need more than `available`; otherwise the first
// spacer takes what is left. `spacing` lies between neighbouring items.
std::vector<float> fit_widths(std::span<const float> widths, std::span<const std::optional<Shrink>> shrink,
                              std::optional<std::size_t> spacer, float available, float spacing);

// Where a shown item goes along the bar.
struct Placement {
    float x = 0;            // left edge
    float width = 0;        // after fitting
    bool narrowed = false;  // narrower than measured: its text is cut
};

// The placement of every item given its measured width: items whose `min_window_width` exceeds
// `window_width` are left out, the rest fitted (fit_widths) into the bar less 8 points at each end
// and placed left to right 2 points apart from bar_left + 8. An item that would begin past
// `bar_right` is not placed, nor any after it. None for every item left out or not placed.
std::vector<std::optional<Placement>> arrange(std::span<const StatusItem> items, std::span<const float> measured,
                                              float bar_left, float bar_right, float window_width);

// Lays out, paints and interacts with the items in the ui's rectangle (the bar). One result per
// item; none for items left out or cut off at the right end.
std::vector<std::optional<Response>> show(Ui& ui, std::span<const StatusItem> items);

// An optional icon (glyph and colour) centred 13 points from the left, then the text at 7 points
// from the left (25 with an icon), vertically centred in `rect`.
void item_content(const Painter& painter, const Rect& rect, std::optional<std::pair<std::string_view, Colour>> icon,
                  const Galley& text, Colour text_colour);

// A menu under the item: the caption `title` and one row per option, the current one checked. The
// item's click opens and closes it; returns the option clicked.
std::optional<std::size_t> choice_menu(Ui& ui, const Response& item, std::string_view title,
                                       std::span<const std::string> options, std::size_t current);

}  // namespace tessel_ui::chrome::statusbar
