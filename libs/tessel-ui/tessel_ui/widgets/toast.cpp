/*
 * Each frame, show lays the toast out against the bottom right corner of the screen, works out
 * from the clock and the pointer how far it has slid, covers its area with an input window and
 * paints it. The caller's Toast carries the timing from one frame to the next, so advance must see
 * the same object every frame. Its Tick gives both the drawn progress and the next repaint to
 * request, and measure supplies the geometry that hit testing, the input window and painting
 * share.
 */
#include <tessel_ui/widgets/toast.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/layout_with_line_height.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tessel_ui::widgets::toast {
namespace {

constexpr float width = 356;
constexpr float margin_right = 16;
constexpr float margin_bottom = 36;   // clear of the status bar
constexpr float text_left = 42;
// Together with text_left this leaves 15 of the 356 points free on the right: 356 - 42 - 299.
constexpr float text_width = 299;
constexpr float radius = 8;
constexpr float body_line_height = 15.95f;
constexpr std::size_t body_rows = 4;

// The window that stands for the toast's area: it paints nothing itself but, kept in front of every
// other window, takes the pointer, so hovering or clicking the toast never reaches the widgets under it.
constexpr const char* area_name = "##tessel-ui-toast";

// Rounds to the nearest 1/32 point; 100.02 becomes 3201 / 32 = 100.03125.
float snap(float v) { return std::round(v * 32) / 32; }

// One coordinate of a cubic curve running from 0 to 1, with p1 and p2 as its inner control values.
// ease calls it with the x values and then with the y values.
double bezier(double s, double p1, double p2) {
    const double t = 1 - s;
    return 3 * t * t * s * p1 + 3 * t * s * s * p2 + s * s * s;
}

void take_pointer(const Rect& rect) {
    ImGui::SetNextWindowPos(rect.min);
    ImGui::SetNextWindowSize(rect.size());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    // Without this, ImGui's own minimum window size could make the area larger than the toast.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
    ImGui::Begin(area_name, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    ImGui::End();
    // Must match the three pushes above, or the style leaks into later windows.
    ImGui::PopStyleVar(3);
}

}  // namespace

// Halving works because x rises steadily with the curve parameter. For x = 0.3125 the parameter
// settles at 0.5, where y is 0.5375.
double ease(double x) {
    double lo = 0, hi = 1;
    for (int i = 0; i < 20; ++i) {
        const double mid = (lo + hi) / 2;
        if (bezier(mid, 0.25, 0.25) < x) lo = mid;
        else hi = mid;
    }
    return bezier((lo + hi) / 2, 0.1, 1.0);
}

Tick advance(Toast& toast, double now, bool hovered) {
    Tick tick;
    if (toast.state == ToastState::Finished) {
        tick.finished = true;
        return tick;
    }
    double time = now;
    if (hovered) {
        if (!toast.hover_since) toast.hover_since = now;
        // Freezes the age at the moment the hover began.
        time = *toast.hover_since;
    } else if (toast.hover_since) {
        // Shifts the start by the length of the pause, so the age resumes where it stopped: shown
        // at 10, hovered from 12 to 15, the start becomes 13 and the age is still 2.
        toast.shown_at += now - *toast.hover_since;
        toast.hover_since.reset();
    }
    const double age = time - toast.shown_at;
    const double remaining = visible_for - age;
    // Reached at an age of 4.2 s. A hover that began earlier holds the age below that; one that
    // begins later no longer keeps the toast.
    if (remaining <= -slide_out) {
        toast.state = ToastState::Finished;
        tick.finished = true;
        return tick;
    }
    // While the pointer rests on the toast its clock stands still: the frame would not change, and
    // the pointer leaving is input that brings the next frame anyway.
    if (age < slide_in) {
        tick.progress = float(ease(age / slide_in));
        tick.repaint_now = !hovered;
    } else if (remaining < 0) {
        tick.progress = float(1 - ease(remaining / -slide_out * 0.5));
        tick.repaint_now = !hovered;
    } else {
        tick.progress = 1;
        if (!hovered) tick.repaint_after = std::max(remaining, 0.0);
    }
    return tick;
}

Geometry measure(Context& ctx, const Toast& toast) {
    const theme::Colours& c = ctx.colours();
    const Rect raw = ctx.screen_rect();
    const Rect screen({snap(raw.min.x), snap(raw.min.y)}, {snap(raw.max.x), snap(raw.max.y)});
    Geometry g;
    float height = 40;
    if (toast.body) {
        TextJob job = TextJob::simple(*toast.body, FontId::proportional(11), c.text_secondary, text_width);
        job.wrap.max_rows = body_rows;
        auto [galley, offset] = layout_with_line_height(ctx.fonts(), std::move(job), body_line_height);
        // The body decides the height: a galley 31.9 points high gives floor(74.75) = 74. The size
        // has to be read before the galley is moved into the result.
        height = std::floor(galley->size.y + 42.85f);
        g.body = std::move(galley);
        g.body_offset = offset;
    }
    TextJob title = TextJob::simple(toast.title, FontId::proportional(13), c.text, text_width);
    title.wrap.max_rows = 1;
    title.wrap.break_anywhere = true;
    g.title = ctx.fonts().layout(title);
    // The bottom right corner is fixed, so a taller body grows upwards. On a 1280 x 720 screen a
    // toast without a body spans (908, 644) to (1264, 684).
    const float right = screen.max.x - margin_right;
    const float bottom = screen.max.y - margin_bottom;
    g.rect = Rect({right - width, bottom - height}, {right, bottom});
    return g;
}

void show(Context& ctx, Toast& toast) {
    if (toast.state == ToastState::Finished) return;
    const Geometry g = measure(ctx, toast);
    const ImGuiIO& io = ImGui::GetIO();
    // Tests the resting place, not the slid position, so the animation itself cannot start or end
    // a hover.
    const bool hovered = ImGui::IsMousePosValid(&io.MousePos) && g.rect.contains(io.MousePos);
    const Tick tick = advance(toast, ctx.time(), hovered);
    if (tick.finished) {
        // Nothing is painted in this frame; the extra one lets the caller carry on after the state
        // change.
        ctx.request_repaint();
        return;
    }
    if (tick.repaint_now) ctx.request_repaint();
    else if (tick.repaint_after)
        ctx.request_repaint_after(std::chrono::nanoseconds(std::int64_t(std::ceil(*tick.repaint_after * 1e9))));

    const float p = std::clamp(tick.progress, 0.0f, 1.0f);
    // The same shift as in paint; change both together, or the pointer area and the picture drift
    // apart.
    take_pointer(g.rect.translate({0, g.rect.height() * (1 - p)}));
    paint(Painter(ImGui::GetForegroundDrawList(), ctx, ctx.screen_rect()), ctx.colours(), toast, g, p);
}

void paint(const Painter& painter, const theme::Colours& c, const Toast& toast, const Geometry& g, float progress) {
    const float p = std::clamp(progress, 0.0f, 1.0f);
    const Rect rect = g.rect.translate({0, g.rect.height() * (1 - p)});
    const Painter faded = painter.with_opacity(p);
    faded.shadow(rect, radius, {c.shadow.colour, 0, 12, 48, 0});
    faded.rect(rect, radius, c.popup, {1, c.border});
    faded.glyph({rect.min.x + 20, rect.centre().y}, 16, toast.icon, toast.colour.value_or(c.good));
    const float left = rect.min.x + text_left;
    faded.galley_in({left, std::round(rect.min.y + 20.425f - g.title->size.y / 2)}, *g.title, c.text);
    if (g.body) faded.galley_in({left, rect.min.y + 31.85f + g.body_offset}, *g.body, c.text_secondary);
}

}  // namespace tessel_ui::widgets::toast
