// Toasts: the short notice that slides in at the bottom right of the window after an action and
// leaves by itself. The caller keeps at most one Toast and calls `show` once per frame while it
// exists; `show` animates it, pauses its countdown while the pointer rests on it, and marks it
// finished when it is gone, so the caller drops it. The caller picks the texts, glyph and colour.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/rect.hpp>
#include <tessel_ui/text.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace tessel_ui {
class Context;
class Painter;
}  // namespace tessel_ui

namespace tessel_ui::theme {
struct Colours;
}  // namespace tessel_ui::theme

namespace tessel_ui::widgets::toast {

// Seconds of unpaused time: in place until `visible_for`, sliding in over the first `slide_in`,
// sliding out over the `slide_out` after that.
inline constexpr double visible_for = 4.0;
inline constexpr double slide_in = 0.4;
inline constexpr double slide_out = 0.2;

enum class ToastState : std::uint8_t { Shown, Finished };

struct Toast {
    std::string title;
    std::optional<std::string> body;       // explanation under the title
    std::optional<Colour> colour;          // of the glyph; none: the theme's `good`
    std::string icon;                      // one glyph of the "icons" family
    double shown_at = 0;                   // on the toolkit's clock; moved later by every pause
    std::optional<double> hover_since;     // set while the pointer rests on the toast
    ToastState state = ToastState::Shown;
};

// The timing curve: the cubic Bézier through (0, 0), (0.25, 0.1), (0.25, 1.0), (1, 1), evaluated at
// `x` (found by 20 halvings of the curve parameter).
double ease(double x);

// What one frame of a toast comes to.
struct Tick {
    bool finished = false;
    float progress = 0;                    // 1: fully in place; 0: below its place and transparent
    bool repaint_now = false;              // animating: the next frame is needed at once
    std::optional<double> repaint_after;   // in place: seconds until it starts to leave
};

// The countdown at `now` (seconds on the toolkit's clock) with the pointer on the toast or not:
// updates `hover_since`, `shown_at` and `state`. While the pointer rests on the toast its time stands
// still, so nothing changes and no frame is asked for.
Tick advance(Toast& toast, double now, bool hovered);

// Where the toast sits when fully in place, and its laid-out texts.
struct Geometry {
    Rect rect;
    GalleyRef title;
    GalleyRef body;        // null without a body
    float body_offset = 0; // the line-height offset of the body's rows
};
Geometry measure(Context& ctx, const Toast& toast);

// Paints the toast at `geometry` moved down by its height x (1 - progress), everything at
// `progress` opacity (0..1), in the colours of `colours`. `show` paints through it.
void paint(const Painter& painter, const theme::Colours& colours, const Toast& toast, const Geometry& geometry,
           float progress);

// Draws the toast for this frame in its own foreground area (which keeps the pointer from the
// widgets under it), asks for the frames its animation and countdown need, and updates `toast`.
void show(Context& ctx, Toast& toast);

}  // namespace tessel_ui::widgets::toast
