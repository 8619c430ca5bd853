/*
 * Draws a callout in two passes. callout_band lays the text out once to learn its height,
 * allocates the band from that and fills the background; paint_body then lays the same text out
 * again inside a child area and draws icon and text. Both passes build their text through text_job
 * and take off the same icon width and gap, so the measured height fits what is drawn.
 */
#include "fusion/callout_band.hpp"

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/font_id.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/icon.hpp>

#include <algorithm>

namespace halvex::fusion {
namespace {

constexpr float icon_side = 14;
constexpr float icon_gap = 8;
constexpr float title_gap = 4;
constexpr float text_size = 12;
constexpr float tint = 0.09f;

struct Margins {
    float left = 12, right = 8, top = 4, bottom = 4;
};
constexpr Margins band_margins;

// An empty title adds neither text nor gap, so the body then starts at the left edge. The width is
// raised to at least 1 because the callers' subtraction can go below zero in a narrow panel.
tessel_ui::TextJob text_job(const tessel_ui::theme::Colours& c, const Callout& callout, float width) {
    tessel_ui::TextJob job;
    job.wrap.max_width = std::max(width, 1.0f);
    float gap = 0;
    if (!callout.title.empty()) {
        job.append(callout.title, 0,
                   tessel_ui::TextFormat::simple({text_size, tessel_ui::FontFamily::InterMedium}, c.text));
        gap = title_gap;
    }
    job.append(callout.body, gap, tessel_ui::TextFormat::simple(tessel_ui::FontId::proportional(text_size),
                                                                c.text_secondary));
    return job;
}

// Allocates the body's row at `width` and paints it.
void paint_body(tessel_ui::Ui& ui, const Callout& callout, float width) {
    const tessel_ui::Galley galley =
        tessel_ui::layout(ui.fonts(), text_job(ui.colours(), callout, width - icon_side - icon_gap));
    // Text lower than the icon still gets a row 14 high, so the icon fits.
    const float height = std::max(icon_side, galley.size.y);
    const tessel_ui::Response r = ui.allocate({width, height}, tessel_ui::Sense::Hover, "callout-body");
    if (!r.visible) return;
    const tessel_ui::Painter painter = ui.painter();
    const tessel_ui::Rect icon({r.rect.min.x, r.rect.min.y}, {r.rect.min.x + icon_side, r.rect.min.y + icon_side});
    if (ui.is_rect_visible(icon))
        tessel_ui::widgets::paint_icon(painter, callout_glyph(callout.kind), icon.centre(), icon_side, callout.colour);
    painter.galley({icon.max.x + icon_gap, r.rect.min.y}, galley, ui.colours().text_secondary);
}

}  // namespace

// Notice leaves the switch for the final return, which also answers a value outside the
// enumerators.
tessel_ui::icons::Glyph callout_glyph(CalloutKind kind) {
    switch (kind) {
        case CalloutKind::Warning: return tessel_ui::icons::alert_triangle;
        case CalloutKind::Error: return tessel_ui::icons::x_circle;
        case CalloutKind::Notice: break;
    }
    return tessel_ui::icons::info;
}

void callout_band(tessel_ui::Ui& ui, const Callout& callout) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const float width = ui.available_width();
    // With 300 available, 280 lie between the margins, and 258 remain for the text after the
    // icon's 14 and the gap of 8.
    const float inner = std::max(width - band_margins.left - band_margins.right, 1.0f);
    const tessel_ui::Galley galley =
        tessel_ui::layout(ui.fonts(), text_job(c, callout, inner - icon_side - icon_gap));
    const float height = std::max(icon_side, galley.size.y) + band_margins.top + band_margins.bottom;
    const tessel_ui::Response band = ui.allocate({width, height}, tessel_ui::Sense::Hover, "callout-band");
    if (!band.visible) return;
    const tessel_ui::Painter painter = ui.painter();
    painter.rect_filled(band.rect, 0, tessel_ui::chrome::mix(callout.colour, c.panel, tint));
    const tessel_ui::Rect content({band.rect.min.x + band_margins.left, band.rect.min.y + band_margins.top},
                                  {band.rect.max.x - band_margins.right, band.rect.max.y - band_margins.bottom});
    ui.child(content, [&](tessel_ui::Ui& inner_ui) { paint_body(inner_ui, callout, content.width()); });
    // Drawn after the child and half a point above the lower edge, so the one-point line stays
    // inside the band.
    painter.hline(band.rect.min.x, band.rect.max.x, painter.round_to_pixel_centre(band.rect.max.y - 0.5f),
                  tessel_ui::Stroke{1, c.border});
}

}  // namespace halvex::fusion
