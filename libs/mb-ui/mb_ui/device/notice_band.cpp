/*
 * Lays out and paints one notice as a full-width band and reports which of its buttons was
 * clicked. The buttons are measured first, because their width decides how far the text may run;
 * the wrapped text then fixes the band's height, and only after that is the space allocated and
 * painted. The same button_spec serves measuring and drawing, so the two agree.
 */
#include <mb_ui/device/notice_band.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace mb_ui::device {
namespace {

namespace icons = tessel_ui::icons;
namespace widgets = tessel_ui::widgets;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;

widgets::ButtonSpec button_spec(NoticeButton button) {
    widgets::ButtonSpec s;
    switch (button) {
        case NoticeButton::EditConnection: s.icon = icons::pencil; s.label = "Edit connection"; break;
        case NoticeButton::Retry: s.icon = icons::refresh_cw; s.label = "Retry"; break;
        case NoticeButton::Connect: s.label = "Connect"; break;
        case NoticeButton::Bus: s.label = "Bus"; break;
        case NoticeButton::TryNow: s.icon = icons::refresh_cw; s.label = "Try now"; break;
    }
    return s;
}

constexpr float left = 12, right = 8, vertical = 4, glyph_box = 14, gap = 8, button_gap = 6, button_height = 28;

}  // namespace

tessel_ui::Colour tone_colour(const tessel_ui::theme::Colours& c, NoticeTone tone) {
    switch (tone) {
        case NoticeTone::Warning: return c.warn;
        case NoticeTone::Danger: return c.bad;
        default: return c.link;
    }
}

std::string_view tone_glyph(NoticeTone tone) {
    switch (tone) {
        case NoticeTone::Warning: return icons::alert_triangle;
        case NoticeTone::Danger: return icons::x_circle;
        default: return icons::info;
    }
}

std::optional<NoticeButton> notice_band(tessel_ui::Ui& ui, const DeviceNotice& notice, std::string_view id) {
    const auto& c = ui.colours();
    const float width = ui.available_width();
    const bool stacked = width < 480;
    float buttons_width = 0;
    for (const auto b : notice.buttons) buttons_width += widgets::button_width(ui, button_spec(b)) + button_gap;
    // Each button was counted with a gap after it, so the last gap is taken off: widths 100 and 70
    // give 106 + 76 - 6 = 176.
    if (!notice.buttons.empty()) buttons_width -= button_gap;
    const bool beside = !stacked && !notice.buttons.empty();
    const float text_x = left + glyph_box + gap;
    // With those 176 points beside the text, a band 800 wide leaves 800 - 34 - 8 - 184 = 574 for
    // wrapping.
    const float text_width = std::max(40.0f, width - text_x - right - (beside ? buttons_width + gap : 0));

    TextJob job;
    if (!notice.title.empty()) job.append(notice.title, 0, TextFormat::simple(FontId::proportional(12), c.text));
    job.append(notice.body, notice.title.empty() ? 0 : 4, TextFormat::simple(FontId::proportional(12), c.text_secondary));
    job.wrap.max_width = text_width;
    const auto text = ui.fonts().layout(job);
    // Buttons beside the text set a floor of 28, otherwise the glyph box sets one of 14, so short
    // text still leaves room for them.
    const float line = std::max(text->size.y, beside ? button_height : glyph_box);
    const float under = stacked && !notice.buttons.empty() ? button_gap + button_height : 0;
    // The extra point holds the bottom border: one line of text beside buttons gives 28 + 0 + 8 +
    // 1 = 37.
    const auto band = ui.allocate({width, std::round(line + under + 2 * vertical + 1)}, tessel_ui::Sense::Hover, id);
    const Rect& r = band.rect;
    const auto painter = ui.painter();
    const auto tone = tone_colour(c, notice.tone);
    painter.rect_filled(Rect(r.min, {r.max.x, r.max.y - 1}), {}, tessel_ui::chrome::mix(tone, c.panel, 0.09f));
    painter.hline(r.min.x, r.max.x, r.max.y - 0.5f, {1, c.border});
    const float top = r.min.y + vertical;
    const float text_top = top + (line - text->size.y) / 2;
    // Centred at most 8 points below the text's top, so a long paragraph keeps the glyph by its
    // first line instead of pulling it to the middle.
    painter.glyph({r.min.x + left + glyph_box / 2, text_top + std::min(8.0f, text->size.y / 2)}, glyph_box, tone_glyph(notice.tone), tone);
    painter.galley({r.min.x + text_x, text_top}, *text, c.text);
    if (notice.buttons.empty()) return std::nullopt;

    const Rect row = beside ? Rect({r.max.x - right - buttons_width, top}, {r.max.x - right, top + button_height})
                            : Rect({r.min.x + text_x, top + line + button_gap}, {r.max.x - right, top + line + under});
    std::optional<NoticeButton> clicked;
    // The child id grows from the band's id, so two bands on one page need different ids to keep
    // their buttons apart.
    ui.child(row, ui.make_id(std::string(id) + "-buttons"), [&](tessel_ui::Ui& inner) {
        inner.horizontal([&](tessel_ui::Ui& buttons) {
            buttons.set_spacing({button_gap, 0});
            for (const auto b : notice.buttons)
                if (widgets::button(buttons, button_spec(b)).clicked_or_activated()) clicked = b;
        });
    });
    return clicked;
}

}  // namespace mb_ui::device
