/*
 * Draws a read-only caption and value box, and the three rows of an address notation menu.
 * caption_field claims its rectangle from the layout first and then paints the caption, whose
 * measured width decides how much room the value gets. notation_picker takes its row texts from
 * notation_name and writes the chosen notation straight into the caller's variable.
 */
#include <mb_ui/views/fields.hpp>

#include <tessel_ui/painter.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/widgets/select.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace mb_ui::views {

tessel_ui::Response caption_field(tessel_ui::Ui& ui, std::string_view caption, std::string_view value, float width,
                                  bool right_aligned) {
    using tessel_ui::FontFamily;
    using tessel_ui::FontId;
    using tessel_ui::TextJob;
    const auto& c = ui.colours();
    const float w = std::isfinite(width) ? width : ui.available_width();
    const auto r = ui.allocate({w, 30}, tessel_ui::Sense::Hover, ui.make_id(caption));
    // The space is claimed even when the box is out of view, so the layout stays the same and only
    // the text layout and painting are saved.
    if (!r.visible) return r;
    const auto painter = ui.painter();
    painter.rect(r.rect, 6, c.panel, {1, c.field_border});
    const float y = r.rect.centre().y;
    const auto cap = ui.fonts().layout(TextJob::simple(caption, FontId{11, FontFamily::InterMedium}, c.text_muted));
    painter.galley({r.rect.min.x + 10, y - cap->size.y / 2}, *cap, c.text_muted);
    const float room_left = r.rect.min.x + 10 + cap->size.x + 8;
    // In a 200 px box with a 60 px caption the value starts at 78 and has 114 px. A caption that
    // fills the box leaves 0, not a negative wrap width.
    const float room = std::max(0.0f, r.rect.max.x - 8 - room_left);
    const auto val = ui.fonts().layout(TextJob::simple(value, FontId::monospace(12.5f), c.text_secondary, room));
    const float x = right_aligned ? r.rect.max.x - 8 - val->size.x : room_left;
    painter.galley({x, y - val->size.y / 2}, *val, c.text_secondary);
    return r;
}

std::string_view notation_name(mb_core::Notation notation) {
    switch (notation) {
        case mb_core::Notation::OneBased: return "1-based";
        case mb_core::Notation::Modicon: return "4xxxx";
        // ZeroBased lands here, as would a value without a case of its own.
        default: return "Protocol (0-based)";
    }
}

void notation_picker(tessel_ui::Ui& ui, mb_core::Notation& notation) {
    for (const auto n : {mb_core::Notation::ZeroBased, mb_core::Notation::OneBased, mb_core::Notation::Modicon})
        if (tessel_ui::widgets::select_option(ui, notation_name(n), notation == n).clicked_or_activated()) notation = n;
}

}  // namespace mb_ui::views
