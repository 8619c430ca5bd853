/*
 * Shared drawing helpers for labels, captions, rows and notes, and the choice of text for a
 * connection that is not up. The drawing helpers follow one order: lay out the text, allocate a
 * rectangle from its size, then paint only if that rectangle is in view. Layout has to come first
 * because the height of wrapped text is known only afterwards, and allocation happens even out of
 * view so that what follows keeps its place. `banner_text` draws nothing, which lets the texts be
 * checked without a `Ui`.
 */
#include <mqtt_ui/views/labels.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace mqtt_ui::views {
namespace {

using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::Sense;
using tessel_ui::TextJob;
using tessel_ui::Ui;

// An empty text still allocates the size of its galley, so the line keeps its place, but paints
// nothing.
tessel_ui::Response one_line(Ui& ui, std::string_view text, FontId font, Colour colour) {
    const auto galley = ui.fonts().layout(TextJob::simple(text, font, colour));
    const tessel_ui::Response r = ui.allocate(galley->size, Sense::Hover);
    if (!text.empty() && ui.is_rect_visible(r.rect)) ui.painter().galley(r.rect.min, *galley, colour);
    return r;
}

// The glyph centred in a square box of `size`, drawn only when the box is in view.
void glyph_box(Ui& ui, std::string_view glyph, float size, Colour colour) {
    const tessel_ui::Response box = ui.allocate({size, size}, Sense::Hover);
    if (ui.is_rect_visible(box.rect)) ui.painter().glyph(box.rect.centre(), tessel_ui::theme::icons(size), glyph, colour);
}

}  // namespace

tessel_ui::Response text_label(Ui& ui, std::string_view text, FontId font, Colour colour) {
    return one_line(ui, text, font, colour);
}

// Takes the string by value for callers that build the text on the spot; it lives until the
// painting in this call is done.
tessel_ui::Response text_label_owned(Ui& ui, std::string text, FontId font, Colour colour) {
    return one_line(ui, text, font, colour);
}

// The response returned is that of the text alone: hovering the glyph does not count.
tessel_ui::Response icon_text(Ui& ui, std::string_view glyph, std::string_view text, Colour colour) {
    tessel_ui::Response out;
    ui.horizontal([&](Ui& row) {
        row.set_spacing({4, 0});
        glyph_box(row, glyph, 12, colour);
        out = text_label(row, text, FontId::proportional(12), colour);
    });
    return out;
}

void count_caption(Ui& ui, std::string_view count, std::string_view caption) {
    const auto& c = ui.colours();
    ui.horizontal([&](Ui& row) {
        row.set_spacing({4, 0});
        text_label(row, count, tessel_ui::theme::semibold(12), c.text);
        text_label(row, caption, FontId::proportional(12), c.text_secondary);
    });
}

// Lays the value out before the row is allocated, because its wrapped height sets the height of
// the row.
tessel_ui::Response field_row(Ui& ui, std::string_view caption, TextJob value, float caption_width) {
    const auto& c = ui.colours();
    const float w = ui.available_width();
    // The 24 is an inset of 12 at each side: a row of 400 with a caption of 150 leaves 226. A row
    // of 200 would leave 26 and gets 60, so the value may run past the edge.
    value.wrap.max_width = std::max(w - caption_width - 24, 60.0f);
    const auto value_galley = ui.fonts().layout(value);
    const auto caption_galley = ui.fonts().layout(TextJob::simple(caption, FontId::proportional(12), c.text_secondary));
    const float h = std::max(value_galley->size.y + 6, 23.0f);
    const tessel_ui::Response r = ui.allocate({w, h}, Sense::Hover);
    if (!ui.is_rect_visible(r.rect)) return r;
    const tessel_ui::Painter p = ui.painter();
    // Centres the caption in the top 24 at most, so beside a value of several lines it stays level
    // with the first one instead of sinking to the middle.
    const float band = std::min(h, 24.0f);
    p.galley({r.rect.min.x + 12, r.rect.min.y + (band - caption_galley->size.y) / 2}, *caption_galley, c.text_secondary);
    p.galley({r.rect.min.x + 12 + caption_width, r.rect.min.y + 3}, *value_galley, c.text);
    p.hline(r.rect.min.x, r.rect.max.x, p.round_to_pixel_centre(r.rect.max.y - 0.5f), tessel_ui::Stroke{1, c.divider});
    return r;
}

// The text starts 32 from the left, behind the glyph, and keeps 12 free at the right, hence the
// 44.
void icon_note(Ui& ui, std::string_view glyph, TextJob text, bool emphasis) {
    const auto& c = ui.colours();
    const float w = ui.available_width();
    text.wrap.max_width = std::max(w - 44, 60.0f);
    const auto galley = ui.fonts().layout(text);
    const tessel_ui::Response r = ui.allocate({w, galley->size.y + 12}, Sense::Hover);
    if (!ui.is_rect_visible(r.rect)) return;
    const tessel_ui::Painter p = ui.painter();
    if (emphasis) {
        // The tint is mixed with a fixed base for the theme, so it does not depend on what lies
        // beneath the row.
        const Colour base = c.dark ? Colour::rgb(0x1e1f22) : Colour::rgb(0xffffff);
        const Rect tint({r.rect.min.x + 8, r.rect.min.y + 2}, {r.rect.max.x - 8, r.rect.max.y - 2});
        p.rect_filled(tint, 4, tessel_ui::chrome::mix(c.bad, base, 0.08f));
    }
    p.glyph({r.rect.min.x + 18, r.rect.min.y + 13}, tessel_ui::theme::icons(12), glyph, emphasis ? c.bad : c.text_muted);
    p.galley({r.rect.min.x + 32, r.rect.min.y + 6}, *galley, c.text_secondary);
}

void paragraph(Ui& ui, TextJob text) {
    const float w = ui.available_width();
    // 24 and the 10 below are twice the insets of 12 and 5 at which the galley is painted.
    text.wrap.max_width = std::max(w - 24, 60.0f);
    const auto galley = ui.fonts().layout(text);
    const tessel_ui::Response r = ui.allocate({w, galley->size.y + 10}, Sense::Hover);
    if (ui.is_rect_visible(r.rect)) ui.painter().galley({r.rect.min.x + 12, r.rect.min.y + 5}, *galley, ui.colours().text);
}

// Always sets an icon, even from an empty view; a caller that wants none has to reset it, as
// `notice_banner` does.
tessel_ui::widgets::ButtonSpec badge(std::string_view icon, std::string_view label, bool on) {
    tessel_ui::widgets::ButtonSpec look;
    look.icon = icon;
    look.label = label;
    look.kind = tessel_ui::widgets::ButtonKind::Quiet;
    look.small = true;
    look.active = on;
    return look;
}

// The order of the tests decides the text: no session, connecting, reconnecting, then closed with
// a failure. Whatever is left gets the idle text, so this is meant for a connection that is not
// up.
BannerText banner_text(std::string_view name, std::string_view url, const mqtt_engine::ConnState* session) {
    using S = mqtt_engine::SessionStatus;
    const BannerText idle{tessel_ui::icons::unplug, fmt::format("{} is not connected", name),
                          "Connect it from its menu in the explorer."};
    if (!session) return idle;
    if (std::holds_alternative<S::Connecting>(session->status.value))
        return {tessel_ui::icons::loader_2, fmt::format("Connecting to {}…", name), std::string(url)};
    if (const auto* again = std::get_if<S::Reconnecting>(&session->status.value)) {
        // Stays empty when no DISCONNECT was recorded, and the body then starts with the next
        // sentence. A code of 142 prints as 0x8E.
        std::string why;
        if (const auto& d = session->last_disconnect) why = fmt::format("The broker sent DISCONNECT 0x{:02X} {}. ", d->code, d->name);
        return {tessel_ui::icons::unplug, fmt::format("{} is reconnecting", name),
                fmt::format("{}Halvex reconnects with the same client identifier (attempt {}); the session expiry decides "
                            "whether subscriptions survive.",
                            why, again->attempt)};
    }
    // A recorded failure is shown only once the session has closed; without a failure text the
    // idle advice is used, so the body is never blank.
    const bool closed = std::holds_alternative<S::Disconnected>(session->status.value) ||
                        std::holds_alternative<S::Failed>(session->status.value);
    if (closed && session->last_failure && !session->last_failure->text.empty())
        return {tessel_ui::icons::alert_circle, fmt::format("{} is not connected", name), session->last_failure->text};
    return idle;
}

void connection_banner(Ui& ui, std::string_view name, std::string_view url, const mqtt_engine::ConnState* session) {
    const BannerText t = banner_text(name, url, session);
    tessel_ui::widgets::empty_state(ui, t.glyph, t.title, t.body);
}

}  // namespace mqtt_ui::views
