/*
 * Sizes the widget from its laid-out label, claims the row, flips the caller's flag and only then
 * paints, so the square shows the new state in the same frame as the click. No state is kept
 * between calls: the flag lives with the caller. The square's painting is a separate function
 * without interaction, usable on its own.
 */
#include <tessel_ui/widgets/checkbox.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/focus_ring.hpp>

#include <cmath>

namespace tessel_ui::widgets {
namespace {

constexpr float box = 14;
constexpr float box_radius = 3;
constexpr float label_gap = 8;

}  // namespace

void check_square(const Painter& painter, bool checked, const theme::Colours& c, float cx, float cy) {
    const Rect rect = Rect::from_centre_size({cx, cy}, {box, box});
    if (checked) {
        painter.rect_filled(rect, box_radius, c.accent);
        painter.glyph({cx, cy}, 12, icons::check, c.on_accent);
    } else {
        painter.rect(rect, box_radius, c.field, {1, c.field_border});
    }
}

Response checkbox(Ui& ui, bool& checked, std::string_view label, FontId font, float row_height, bool muted,
                  bool enabled) {
    const theme::Colours& c = ui.colours();
    const Colour label_colour = muted ? c.text_secondary : c.text;
    GalleyRef galley;
    if (!label.empty()) galley = ui.fonts().layout(TextJob::simple(label, font, label_colour));
    // The claimed width includes the label, so a click on the text toggles too: a 50-point label
    // gives 50 + 8 + 14 = 72, no label just 14.
    const float width = galley ? galley->size.x + label_gap + box : box;
    Response r = ui.allocate({width, row_height}, enabled ? Sense::Click : Sense::Hover, label.empty() ? "checkbox" : label);
    if (enabled && r.clicked_or_activated()) {
        checked = !checked;
        r.mark_changed();
    }
    // Comes after the toggle, so a change is still reported when nothing needs painting.
    if (!r.visible) return r;
    const Painter painter = enabled ? ui.painter() : ui.painter().with_opacity(0.5f);
    const float left = r.rect.min.x;
    const float middle = r.rect.centre().y;
    check_square(painter, checked, c, left + box / 2, middle);
    if (r.has_focus) focus_ring(painter, Rect::from_centre_size({left + box / 2, middle}, {box, box}), box_radius, c.accent);
    if (galley) painter.galley({left + box + label_gap, std::round(middle - galley->size.y / 2)}, *galley, label_colour);
    return r;
}

}  // namespace tessel_ui::widgets
