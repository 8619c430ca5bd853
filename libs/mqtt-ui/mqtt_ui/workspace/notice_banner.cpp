/*
 * Lays out and draws one notice row and reports whether its link was clicked. The texts are
 * measured first, because the row's height depends on how the title and text wrap, and their width
 * depends on the link. Painting then goes from back to front: wash, icon, text, link and bottom
 * line. Last, the cursor moves past the measured height.
 */
#include <mqtt_ui/workspace/notice_banner.hpp>

#include <mqtt_ui/views/labels.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/theme.hpp>

#include <algorithm>

namespace mqtt_ui::views {
namespace {

using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::Ui;

constexpr float inset = 12;
constexpr float icon_size = 14;
constexpr float gap = 8;

}  // namespace

bool notice_banner(Ui& ui, NoticeKind kind, std::string_view title, std::string_view text, std::optional<std::string_view> link,
                   std::uint64_t key, bool tinted) {
    const auto& c = ui.colours();
    const tessel_ui::Colour accent = kind == NoticeKind::Information ? c.link : kind == NoticeKind::Warning ? c.warn : c.bad;
    const std::string_view glyph = kind == NoticeKind::Information ? "\uE0F9" : kind == NoticeKind::Warning ? "\uE193" : "\uE084";
    const float left = ui.max_rect().min.x, right = ui.max_rect().max.x, top = ui.cursor().y;
    const bool link_below = link && right - left < 480;
    tessel_ui::Fonts& fonts = ui.fonts();
    // Null without a link; the uses below are all guarded by link or by link_below, which implies
    // it.
    const auto link_galley = link ? fonts.layout(tessel_ui::TextJob::simple(*link, FontId::proportional(12), c.link)) : nullptr;
    const float link_width = link && !link_below ? link_galley->size.x + gap : 0;
    const float text_left = left + inset + icon_size + gap;
    // In a row from 0 to 600 with a link 50 wide, the text starts at 34 and wraps at 600 - 12 - 58
    // - 34 = 496. It ends at 530, and the link starts 8 further on at 538. The floor of 60 keeps
    // the width positive in very narrow rows.
    const float wrap = std::max(60.0f, right - inset - link_width - text_left);
    tessel_ui::TextJob job = tessel_ui::TextJob::single(title, tessel_ui::TextFormat::simple(FontId{12, tessel_ui::FontFamily::InterSemibold}, c.text));
    job.append(text, 6, tessel_ui::TextFormat::simple(FontId::proportional(12), c.text_secondary));
    job.wrap.max_width = wrap;
    const auto galley = fonts.layout(job);
    // The 16 is 8 above and 8 below the content.
    float height = std::max(galley->size.y, icon_size) + 16;
    if (link_below) height += link_galley->size.y + 4;
    const tessel_ui::Painter p = ui.painter();
    if (tinted && kind != NoticeKind::Information)
        p.rect_filled(Rect{{left, top}, {right, top + height}}, tessel_ui::Rounding{}, tessel_ui::chrome::mix(accent, c.panel, 0.09f));
    const auto icon = fonts.layout(tessel_ui::TextJob::simple(glyph, FontId{icon_size, tessel_ui::FontFamily::Icons}, accent));
    p.galley({left + inset, top + 8}, *icon, accent);
    p.galley({text_left, top + 8}, *galley, c.text);
    bool clicked = false;
    if (link) {
        const ImVec2 at = link_below ? ImVec2{text_left, top + 8 + galley->size.y + 4} : ImVec2{right - inset - link_galley->size.x, top + 8};
        const Rect r{at, {at.x + link_galley->size.x, at.y + link_galley->size.y}};
        // A key of 0 means none: the id then comes from the link's text.
        clicked = ui.interact(r, key ? ui.make_id(key) : ui.make_id(*link), tessel_ui::Sense::Click).clicked;
        p.galley(at, *link_galley, c.link);
    }
    p.hline(left, right, p.round_to_pixel_centre(top + height - 0.5f), tessel_ui::Stroke{1, c.border});
    ui.advance({right - left, height});
    return clicked;
}

}  // namespace mqtt_ui::views
