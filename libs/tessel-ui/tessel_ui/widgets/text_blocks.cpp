#include <tessel_ui/widgets/text_blocks.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/layout_with_line_height.hpp>
#include <tessel_ui/widgets/one_line.hpp>

#include <algorithm>
#include <cmath>

namespace tessel_ui::widgets {

Response paragraph(Ui& ui, std::string_view text, FontId font, Colour colour) {
    auto [galley, offset] =
        layout_with_line_height(ui.fonts(), TextJob::simple(text, font, colour, ui.available_width()), 1.45f * font.size);
    const Response r = ui.allocate({ui.available_width(), galley->size.y}, Sense::Hover);
    if (r.visible) ui.painter().galley({r.rect.min.x, r.rect.min.y + offset}, *galley, colour);
    return r;
}

NoteLayout note_layout(Fonts& fonts, bool dark, std::string_view text, float width) {
    const Colour colour = (dark ? theme::DARK : theme::LIGHT).text_muted;
    auto [galley, offset] = layout_with_line_height(
        fonts, TextJob::simple(text, FontId::proportional(11), colour, std::max(width - 24, 1.0f)), 15.95f);
    const float box = galley->size.y + 17;
    return {std::move(galley), offset, box};
}

Response muted_note(Ui& ui, std::string_view text) {
    const Colour colour = ui.colours().text_muted;
    const float width = ui.available_width();
    auto [galley, offset] = layout_with_line_height(
        ui.fonts(), TextJob::simple(text, FontId::proportional(12), colour, width - 24), 17.4f);
    const Response r = ui.allocate({width, galley->size.y + 20}, Sense::Hover);
    if (r.visible) ui.painter().galley({r.rect.min.x + 12, r.rect.min.y + 10 + offset}, *galley, colour);
    return r;
}

Rect empty_state(Ui& ui, std::string_view icon, std::string_view title, std::string_view body) {
    const theme::Colours& c = ui.colours();
    const Response area = ui.allocate(ui.available_size(), Sense::Hover);
    if (!area.visible) return {};
    const float w = area.rect.width() - 32;
    const float cx = area.rect.centre().x;
    const float middle = area.rect.centre().y;
    const GalleyRef title_galley = one_line(ui.fonts(), title, theme::semibold(13), c.text, w);
    TextJob body_job = TextJob::simple(body, FontId::proportional(12), c.text_secondary, std::clamp(w, 120.0f, 290.0f));
    body_job.halign = HAlign::Center;
    const GalleyRef body_galley = ui.fonts().layout(body_job);
    const float content = 48 + title_galley->size.y + 8 + body_galley->size.y;
    const float top = std::round(middle - content / 2);

    const Painter painter = ui.painter();
    const Rect disc = Rect::from_min_size({cx - 20, top}, {40, 40});
    painter.rect_filled(disc, 10, c.faint);
    painter.glyph(disc.centre(), 20, icon, c.text_muted);
    painter.galley({cx - title_galley->size.x / 2, top + 48}, *title_galley, c.text);
    painter.galley({cx - body_galley->size.x / 2, top + 48 + title_galley->size.y + 8}, *body_galley, c.text_secondary);
    const float half = std::max(title_galley->size.x, body_galley->size.x) / 2;
    return {{cx - half, top}, {cx + half, top + content}};
}

Response section_header(Ui& ui, std::string_view title, std::optional<std::string_view> hint, bool flush) {
    const theme::Colours& c = ui.colours();
    if (!flush) ui.add_space(6);
    const Response r = ui.allocate({ui.available_width(), 30}, Sense::Hover, title);
    if (!r.visible) return r;
    const Painter painter = ui.painter();
    const Rect& rect = r.rect;
    if (!flush) painter.hline(rect.min.x, rect.max.x, rect.min.y, {1, c.divider});
    const float middle = rect.centre().y;
    const GalleyRef title_galley = one_line(ui.fonts(), title, theme::semibold(11), c.text_secondary, rect.width() - 24);
    painter.galley({rect.min.x + 12, middle - title_galley->size.y / 2}, *title_galley, c.text_secondary);
    if (hint) {
        const GalleyRef hint_galley = ui.fonts().layout(TextJob::simple(*hint, FontId::proportional(11), c.text_muted));
        painter.galley({rect.min.x + 12 + title_galley->size.x + 6, middle - hint_galley->size.y / 2}, *hint_galley,
                       c.text_muted);
    }
    return r;
}

void separator(Ui& ui) {
    const float width = ui.sizing_pass() ? 0 : ui.available_width();
    const Response r = ui.allocate({width, 9}, Sense::Hover);
    if (!r.visible && !ui.sizing_pass()) return;
    ui.painter().hline(r.rect.min.x - 4, r.rect.max.x + 4, r.rect.centre().y, {1, ui.colours().border});
}

}  // namespace tessel_ui::widgets
