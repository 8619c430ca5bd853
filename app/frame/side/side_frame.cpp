/*
 * Draws the side panel, docked or floating, and lets the user change its width from a narrow strip
 * over its right edge. While a drag runs, the new width lives only in the toolkit's memory under
 * `width_key`: `resize_edge` writes it there, `side_transient_width` reads it back and
 * `side_width` prefers it to the stored one. When the drag stops, the entry is removed and
 * `side_edge` hands the width back once, to be stored. Widths from a drag or the arrow keys pass
 * through `side_clamp`, as does the result of `side_width`.
 */
#include "frame/side/side_frame.hpp"

#include <tessel_ui/chrome/focus_visible.hpp>
#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/pointer.hpp>
#include <tessel_ui/screen_window.hpp>
#include <tessel_ui/widgets/animation.hpp>

#include <algorithm>
#include <cmath>

namespace halvex::frame {

namespace {

const tessel_ui::Id width_key = tessel_ui::Id::global("hvx-side-width");
const tessel_ui::Id drag_key = tessel_ui::Id::global("hvx-side-drag");
constexpr float hit_half = 3;
constexpr float highlight_half = 1;
constexpr float fade_seconds = 0.15f;

// The width is worked out from this fixed start in each frame, not by adding up small moves. A
// pointer that overshoots a limit therefore changes the width again only once it has come back
// within range.
struct DragRecord {
    float press_x = 0;
    float press_width = 0;
};

float linear(float x) { return x; }

// A drag starts from `width`, the one on screen, while the arrow keys step from `settings_width`,
// the stored one. Later blocks overwrite `result`, so a double click beats the end of a drag in
// the same frame, and an arrow key beats both.
EdgeResult resize_edge(tessel_ui::Ui& ui, float edge_x, const tessel_ui::Rect& span, float width,
                       float settings_width, float content_width) {
    tessel_ui::Context& ctx = ui.ctx();
    EdgeResult result;
    const tessel_ui::Rect strip{{edge_x - hit_half, span.min.y}, {edge_x + hit_half, span.max.y}};
    tessel_ui::Response edge = ui.interact(strip, "hvx-side-edge", tessel_ui::Sense::ClickAndDrag);
    const std::optional<ImVec2> pointer = tessel_ui::pointer_position();

    // The drag starts once the pointer has moved a little: its record keeps where the press was.
    if (edge.drag_started) ctx.memory().put(drag_key, DragRecord{tessel_ui::primary_press_position().x, width});
    if (edge.dragged && pointer) {
        if (const DragRecord* drag = ctx.memory().get<DragRecord>(drag_key)) {
            // A press at x 348 on a 300-point panel and a pointer now at x 400 give 300 + 52 =
            // 352, if the content width allows that much.
            const float next = side_clamp(drag->press_width + (pointer->x - drag->press_x), content_width);
            const float* transient = ctx.memory().get<float>(width_key);
            // The clamped width is a whole number of points, so a resting pointer, or one held
            // beyond a limit, gives the same value and asks for no repaint.
            if (!transient || *transient != next) {
                ctx.memory().put(width_key, next);
                ctx.request_repaint();
            }
        }
    }
    if (edge.drag_stopped) {
        ctx.memory().remove(drag_key);
        // A drag that never wrote a width commits nothing. Removing the entry ends the override,
        // so later layouts follow the stored width again.
        if (const float* transient = ctx.memory().get<float>(width_key)) {
            result = {true, *transient};
            ctx.memory().remove(width_key);
        }
    }
    // The default is handed over unclamped; `side_width` limits it at layout, so in a content
    // width of 400 the stored 300 is shown as 240.
    if (edge.double_clicked) result = {true, side_default_width};
    if (edge.has_focus) {
        const bool right = ctx.consume_key(tessel_ui::mods::none, tessel_ui::Key::Right);
        const bool left = ctx.consume_key(tessel_ui::mods::none, tessel_ui::Key::Left);
        // Both arrows in one frame cancel out to 0 and commit nothing.
        const float delta = (right ? side_key_step : 0) - (left ? side_key_step : 0);
        if (delta != 0) result = {true, side_clamp(settings_width + delta, content_width)};
    }
    const bool active = edge.hovered || edge.dragged || edge.pressed;
    if (active) tessel_ui::show_resize_pointer();
    // The focus shows while the keyboard is in use, like every focus ring: a click or a drag leaves
    // the focus on the edge, but no lit edge once the pointer has gone.
    const bool focus_shown = edge.has_focus && tessel_ui::chrome::focus_visible(ctx).value_or(false);
    const float v = tessel_ui::widgets::animate_bool(ctx, width_key.with("fade"), active || focus_shown,
                                                    fade_seconds, linear);
    if (v > 0) {
        const tessel_ui::Rect bar{{edge_x - highlight_half, span.min.y}, {edge_x + highlight_half, span.max.y}};
        ui.painter().rect_filled(bar, 0, ctx.colours().accent.multiply(v));
    }
    tessel_ui::chrome::tooltip(edge, "Drag to resize - double-click to reset",
                               tessel_ui::chrome::TooltipPlacement::right());
    return result;
}

}  // namespace

// Below a content width of 300 the 0.6 share falls under 180 and the result stays at 180. The
// upper limit is thus never less than the lower one, which the `std::clamp` in `side_clamp`
// requires.
float side_upper(float content_width) { return std::clamp(0.6f * content_width, side_min_width, side_max_width); }

float side_clamp(float w, float content_width) {
    if (!std::isfinite(w)) w = side_default_width;
    // Rounding comes last, so the result can pass the upper limit by a fraction: a content width
    // of 501 allows 300.6, which becomes 301.
    return std::round(std::clamp(w, side_min_width, side_upper(content_width)));
}

float side_width(std::optional<float> transient, float settings_width, float content_width) {
    return side_clamp(transient.value_or(settings_width), content_width);
}

void side_panel(tessel_ui::Context& ctx, const Areas& areas, const std::function<void(tessel_ui::Ui&)>& content) {
    const tessel_ui::Rect& rect = areas.side;
    const tessel_ui::theme::Colours& colours = ctx.colours();
    if (areas.side_floating) {
        // Over the central area: the shadow first, then the panel's own fill and its content.
        panel(
            ctx, "hvx-side-float", rect, tessel_ui::transparent,
            [&](tessel_ui::Ui& ui) {
                // The shadow falls outside `rect`, where the panel's own clip would cut it off.
                const tessel_ui::Painter unclipped = tessel_ui::unclipped_painter(ui);
                unclipped.shadow(rect, 0, colours.shadow);
                unclipped.rect_filled(rect, 0, colours.surface);
                content(ui);
            },
            true);
    } else {
        panel(ctx, "hvx-side", rect, colours.surface, content);
    }
}

std::optional<float> side_edge(float stored_width, tessel_ui::Context& ctx, const Areas& areas, float content_width) {
    // Its own area, drawn after the panels so that neither clips nor covers it.
    const tessel_ui::Rect& rect = areas.side;
    EdgeResult result;
    const tessel_ui::Rect edge_area{{rect.max.x - hit_half, rect.min.y}, {rect.max.x + hit_half, rect.max.y}};
    panel(
        ctx, "hvx-side-edge-area", edge_area, tessel_ui::transparent,
        [&](tessel_ui::Ui& ui) {
            // `result` is filled through the reference while `panel` runs; if the callback did not
            // run, it would stay uncommitted and nothing would be stored.
            result = resize_edge(ui, rect.max.x, rect, rect.width(), stored_width, content_width);
        },
        true);
    if (!result.committed) return std::nullopt;
    return result.width;
}

// The transient width while a drag runs, read by the frame before it lays out the panels.
std::optional<float> side_transient_width(tessel_ui::Context& ctx) {
    if (const float* w = ctx.memory().get<float>(width_key)) return *w;
    return std::nullopt;
}

}  // namespace halvex::frame
