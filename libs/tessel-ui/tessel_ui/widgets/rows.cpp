#include <tessel_ui/widgets/rows.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/letter_tile.hpp>
#include <tessel_ui/widgets/menu_item.hpp>

#include <imgui.h>

#include <algorithm>

namespace tessel_ui::widgets {
namespace {

constexpr Colour white = Colour::rgb(0xffffff);

std::string_view tone_glyph(theme::Tone tone) {
    switch (tone) {
    case theme::Tone::Good: return icons::check_circle_2;
    case theme::Tone::Warn: return icons::alert_triangle;
    case theme::Tone::Bad: return icons::x_circle;
    case theme::Tone::Muted: return icons::clock;
    }
    return icons::clock;
}

}  // namespace

Response value_row(Ui& ui, std::uint32_t depth, std::string_view key, std::string_view value, Colour value_colour,
                   std::optional<std::string_view> note) {
    const theme::Colours& c = ui.colours();
    const float indent = float(depth) * 16 + 26;
    const FontId mono = FontId::monospace(12.5f);
    GalleyRef note_galley;
    if (note) note_galley = ui.fonts().layout(TextJob::simple(*note, FontId::proportional(10.5f), c.text_muted));
    const float reserved = note_galley ? note_galley->size.x + 8 : 0;
    const float width = ui.available_width();
    TextJob job;
    job.append(key, 0, TextFormat::simple(mono, c.code_key));
    job.append(":", 0, TextFormat::simple(mono, c.code_punctuation));
    job.append(value, 6, TextFormat::simple(mono, value_colour));
    job.wrap.max_width = std::max(width - indent - 10 - reserved, 40.0f);
    const GalleyRef galley = ui.fonts().layout(job);
    const Response r = ui.allocate({width, std::max(galley->size.y + 4, 24.0f)}, Sense::Hover);
    if (!r.visible) return r;
    const Painter painter = ui.painter();
    if (r.hovered) painter.rect_filled(r.rect, 0, c.faint);
    painter.galley({r.rect.min.x + indent, r.rect.min.y + 2}, *galley, c.text);
    if (note_galley)
        painter.galley({r.rect.max.x - 10 - note_galley->size.x, r.rect.min.y + 2 + (20 - note_galley->size.y) / 2},
                       *note_galley, c.text_muted);
    return r;
}

Response status_item(Ui& ui, theme::Tone tone, std::optional<std::string_view> label) {
    const theme::Colours& c = ui.colours();
    GalleyRef galley;
    if (label) galley = ui.fonts().layout(TextJob::simple(*label, FontId::proportional(12), c.text));
    const float width = galley ? galley->size.x + 5 + 12 : 12;
    const Response r = ui.allocate({width, 16}, Sense::Hover);
    if (!r.visible) return r;
    const Painter painter = ui.painter();
    const float middle = r.rect.centre().y;
    painter.glyph({r.rect.min.x + 6, middle}, 12, tone_glyph(tone), theme::tone_colour(c, tone));
    if (galley) painter.galley({r.rect.min.x + 17, middle - galley->size.y / 2}, *galley, c.text);
    return r;
}

Response choice_row(Ui& ui, Colour chip_colour, std::string_view chip_text, std::string_view title,
                    std::string_view hint, bool current) {
    const theme::Colours& c = ui.colours();
    const GalleyRef title_galley = ui.fonts().layout(TextJob::simple(title, FontId::proportional(13), c.text));
    const GalleyRef hint_galley = ui.fonts().layout(TextJob::simple(hint, FontId::proportional(11), c.text_muted));
    float width = std::max(title_galley->size.x + 30 + 6 + hint_galley->size.x + 24, 278.0f);
    if (!ui.sizing_pass()) width = std::max(width, ui.available_width());
    Response r = ui.allocate({width, 28}, Sense::Click, title);
    const bool highlighted = row_highlight(ui, r);
    if (!r.visible) return r;

    const Painter painter = ui.painter();
    const Rect& rect = r.rect;
    const float middle = rect.centre().y;
    if (highlighted) {
        painter.rect_filled(rect, 5, c.accent);
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    }
    letter_tile(painter, Rect::from_min_size({rect.min.x + 8, middle - 7}, {14, 14}), chip_colour, chip_text, 1);
    const float title_x = rect.min.x + 30;
    painter.galley_in({title_x, middle - title_galley->size.y / 2}, *title_galley, highlighted ? white : c.text);
    painter.galley_in({title_x + title_galley->size.x + 6, middle - hint_galley->size.y / 2}, *hint_galley,
                      highlighted ? white : c.text_muted);
    if (current) painter.circle_filled({rect.max.x - 11, middle}, 3, c.good);
    return r;
}

}  // namespace tessel_ui::widgets
