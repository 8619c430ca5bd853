/*
 * Lays out callouts: a bordered card around whatever a callback draws, and a body that sets an
 * icon beside a column. The card runs its callback first and takes its height from what was drawn,
 * then paints its background behind that. Widths come down from the caller, heights come back up
 * from the content.
 */
#include <tessel_ui/form/callout.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/form/columns.hpp>
#include <tessel_ui/form/markup.hpp>
#include <tessel_ui/layers.hpp>
#include <tessel_ui/painter.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace tessel_ui::form {
namespace {

constexpr float margin_x = 12;
constexpr float margin_y = 9;
constexpr float glyph_box_width = 16;
constexpr float glyph_box_height = 18;
constexpr float glyph_gap = 9;

}  // namespace

CardLook tinted_card(const theme::Colours& colours, Colour tint, float fill_share) {
    return {.fill = chrome::mix(tint, colours.panel, fill_share), .stroke = chrome::mix(tint, colours.border, 0.35f)};
}

Response callout_card(Ui& ui, std::string_view id, const CardLook& look, const CalloutBody& body) {
    const float width = ui.available_width();
    const ImVec2 top = ui.cursor();
    // The bottom is open because the height is known only once the body has run. In a width under
    // 24 the right edge stops at the left one: at 20, max(12, 8) gives 12, so the inner width is
    // zero and not negative.
    const Rect inner({top.x + margin_x, top.y + margin_y},
                     {top.x + std::max(margin_x, width - margin_x), std::numeric_limits<float>::infinity()});
    BackLayer layers(ui);
    float content_height = 0;
    ui.child(inner, ui.make_id(std::string(id) + ":body"), [&](Ui& content) {
        body(content);
        content_height = content.min_rect().max.y - inner.min.y;
    });
    // Content 40 high makes a card 58 high, 9 above and 9 below.
    const Response card = ui.allocate({width, content_height + 2 * margin_y}, Sense::Hover, id);
    layers.to_back();
    if (card.visible) ui.painter().rect(card.rect, 6, look.fill, {1, look.stroke});
    return card;
}

// An inner width of 300 leaves 300 - 16 - 9 = 275; one under 25 leaves 0.
float callout_column_width(float inner_width) { return std::max(0.0f, inner_width - glyph_box_width - glyph_gap); }

void callout_body(Ui& ui, std::string_view id, std::string_view glyph, Colour tint, float inner_width,
                  const CalloutBody& column, float gap) {
    ui.horizontal(
        [&](Ui& row) {
            row.set_spacing({glyph_gap, 0});
            const Response box = row.allocate({glyph_box_width, glyph_box_height}, Sense::Hover);
            if (box.visible) row.painter().glyph(box.rect.centre(), FontId{16, FontFamily::Icons}, glyph, tint);
            const ImVec2 at = row.cursor();
            const Rect used = form_column(row, id, at.x, at.y, callout_column_width(inner_width), [&](Ui& col) {
                col.set_spacing({col.spacing().x, gap});
                column(col);
            });
            // The height runs from the column's start to its lowest point, rounded to the nearest
            // 1/32: 40.02 becomes 40.03125.
            row.advance({used.width(), std::round((used.max.y - at.y) * 32) / 32});
        },
        CrossAlign::Start);
}

Response callout_paragraph(Ui& ui, std::string_view text, float width, Colour plain, Colour emphasis) {
    const GalleyRef galley = ui.fonts().layout(markup_job(text, 12, plain, emphasis, width));
    const Response r = ui.allocate(galley->size, Sense::Hover);
    if (r.visible) ui.painter().galley(r.rect.min, *galley, plain);
    return r;
}

}  // namespace tessel_ui::form
