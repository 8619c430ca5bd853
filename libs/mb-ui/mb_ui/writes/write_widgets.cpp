/*
 * Draws the write views' small pieces in immediate mode: each call reserves its space in the
 * layout first and paints into the rectangle it got back. status_row combines the others into one
 * line.
 */
#include <mb_ui/writes/write_widgets.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/one_line.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mb_ui::writes {

tessel_ui::Response text_item(tessel_ui::Ui& ui, const tessel_ui::TextJob& job, tessel_ui::Colour fallback) {
    const tessel_ui::GalleyRef galley = ui.fonts().layout(job);
    const tessel_ui::Response r = ui.allocate(galley->size, tessel_ui::Sense::Hover);
    // The space is taken even when the item isn't visible, so skipping the paint doesn't shift
    // what follows.
    if (r.visible) ui.painter().galley(r.rect.min, *galley, fallback);
    return r;
}

tessel_ui::Response line(tessel_ui::Ui& ui, std::string_view text, tessel_ui::FontId font, tessel_ui::Colour colour) {
    return tessel_ui::widgets::paint_text(ui, text, font, colour);
}

void glyph_box(tessel_ui::Ui& ui, std::string_view glyph, float side, tessel_ui::Colour colour) {
    const tessel_ui::Response box = ui.allocate({side, side}, tessel_ui::Sense::Hover);
    if (box.visible) ui.painter().glyph(box.rect.centre(), side, glyph, colour);
}

void spinner(tessel_ui::Ui& ui, float side, tessel_ui::Colour colour) {
    const tessel_ui::Response box = ui.allocate({side, side}, tessel_ui::Sense::Hover);
    // Asked for before the visibility test, so frames keep coming while the spinner is out of
    // view.
    ui.ctx().request_repaint();
    if (!box.visible) return;
    const tessel_ui::Painter painter = ui.painter();
    ImDrawList* list = painter.draw_list();
    // The glyph is drawn upright and then turned by moving its vertices. Only those from `first`
    // on are touched, so nothing else may be drawn between this line and the loop.
    const int first = list->VtxBuffer.Size;
    const ImVec2 centre = box.rect.centre();
    painter.glyph(centre, side, tessel_ui::icons::loader_2, colour);
    // One turn per second. At 0.25 s the angle is a quarter turn, and an offset of (7, 0) becomes
    // (0, 7), clockwise on a screen whose y grows downwards.
    const float angle = static_cast<float>(std::fmod(ui.ctx().time(), 1.0) * 2 * std::numbers::pi);
    const float s = std::sin(angle), co = std::cos(angle);
    for (int i = first; i < list->VtxBuffer.Size; ++i) {
        ImVec2& p = list->VtxBuffer[i].pos;
        const float dx = p.x - centre.x, dy = p.y - centre.y;
        p = {centre.x + dx * co - dy * s, centre.y + dx * s + dy * co};
    }
}

void status_row(tessel_ui::Ui& ui, std::optional<std::string_view> glyph, tessel_ui::Colour lead, std::string_view text,
                tessel_ui::Colour text_colour) {
    // Long texts (a read-back verdict, an engine's failure) wrap beside the glyph.
    const float wrap = std::max(0.0f, ui.available_width() - 22);
    ui.horizontal(
        [&](tessel_ui::Ui& row) {
            row.set_spacing({8, 0});
            if (glyph) glyph_box(row, *glyph, 14, lead);
            else spinner(row, 14, lead);
            text_item(row, tessel_ui::TextJob::simple(text, tessel_ui::FontId::proportional(12), text_colour, wrap), text_colour);
        },
        tessel_ui::CrossAlign::Start);
}

}  // namespace mb_ui::writes
