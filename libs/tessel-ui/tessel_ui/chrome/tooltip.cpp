/*
 * Paints a tooltip straight onto a draw list: the text is laid out first, its size gives the
 * frame's outer size, and that size decides the place next to the widget. Whether or not anything
 * is drawn, the caller gets back the response it passed in.
 */
#include <tessel_ui/chrome/tooltip.hpp>

#include <tessel_ui/chrome/frame.hpp>
#include <tessel_ui/context.hpp>
#include <tessel_ui/widgets/layout_with_line_height.hpp>

#include <imgui.h>

#include <algorithm>

namespace tessel_ui::chrome {
namespace {

constexpr float text_size = 12;
constexpr float hint_gap = 8;
constexpr float line_height = 17.4f;

}  // namespace

Response tooltip(const Response& response, std::string_view text, const TooltipPlacement& placement,
                 std::optional<std::string_view> hint) {
    if (text.empty() || !response.ctx) return response;
    Context& ctx = *response.ctx;
    if (!ctx.tooltip_allowed(response)) return response;
    const theme::Colours& c = ctx.colours();
    const Rect screen = ctx.screen_rect();
    // On a screen 300 wide with a max_width of 400 this gives 282; the outer max stops a very
    // narrow screen from giving a negative width.
    const float width_limit = std::max(0.0f, std::min(screen.width() - 16 - 2, placement.max_width));

    // Not wrapped: only the text's own line breaks start new lines.
    TextJob job;
    job.append(text, 0, TextFormat::simple(FontId::proportional(text_size), c.text));
    if (hint && !hint->empty()) job.append(*hint, hint_gap, TextFormat::simple(FontId::proportional(text_size), c.text_muted));
    auto [galley, offset] = widgets::layout_with_line_height(ctx.fonts(), std::move(job), line_height);

    const Frame frame = tooltip_frame(c);
    // Only the box is capped, not the galley, so a longer line is cut off by the clip rectangle
    // below.
    const ImVec2 content(std::min(galley->size.x, width_limit), galley->size.y);
    // Measured at the origin because placement needs the framed size before a position exists.
    const ImVec2 size = frame.outer_rect({0, 0}, content).size();
    const Rect rect = place_popup(response.rect, size, placement.align, placement.fallback, placement.gap, screen);

    // The foreground list draws over every window and popup, and shows in the frame it is asked for.
    const Painter painter(ImGui::GetForegroundDrawList(), ctx, screen);
    frame.paint(painter, rect);
    const ImVec2 at = frame.content_min(rect);
    painter.with_clip(Rect::from_min_size(at, content)).galley({at.x, at.y + offset}, *galley, c.text);
    // Reached only when a tooltip was painted; the early returns above report nothing.
    ctx.tooltip_shown(rect, std::string(text));
    return response;
}

}  // namespace tessel_ui::chrome
