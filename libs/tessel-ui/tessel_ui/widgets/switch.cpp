/*
 * Draws a toggle row and flips the caller's bool in one immediate-mode call: the texts are laid
 * out first because their height sizes the click area, then input is applied, and painting comes
 * last.
 */
#include <tessel_ui/widgets/switch.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/animation.hpp>
#include <tessel_ui/widgets/focus_ring.hpp>
#include <tessel_ui/widgets/layout_with_line_height.hpp>

#include <algorithm>

namespace tessel_ui::widgets::switch_ {
namespace {

constexpr float track_width = 30;
constexpr float track_height = 18;
constexpr float text_left = 40;
constexpr float slide_seconds = 0.15f;
constexpr Colour knob_shadow = Colour::premultiplied(0x00000028);
constexpr Colour knob = Colour::rgb(0xffffff);

}  // namespace

Response show(Ui& ui, bool& on, std::string_view label, std::string_view description) {
    const theme::Colours& c = ui.colours();
    // The wrap width never drops below 60, so in a row 90 wide the text wraps at 60 rather than 50
    // and may reach past the row.
    const float wrap = std::max(ui.available_width() - text_left, 60.0f);
    // Both line heights are 1.45 times the text size: 13 gives 18.85, and 12 gives 17.4 below.
    auto [label_galley, label_offset] =
        layout_with_line_height(ui.fonts(), TextJob::simple(label, theme::medium(13), c.text, wrap), 18.85f);
    GalleyRef description_galley;
    float description_offset = 0;
    if (!description.empty()) {
        auto laid = layout_with_line_height(
            ui.fonts(), TextJob::simple(description, FontId::proportional(12), c.text_muted, wrap), 17.4f);
        description_galley = std::move(laid.first);
        description_offset = laid.second;
    }
    const float text_height = label_galley->size.y + (description_galley ? description_galley->size.y : 0);
    // 19 is the least height that holds the track, which starts 1 below the top and is 18 high.
    Response r = ui.allocate({ui.available_width(), std::max(text_height, 19.0f)}, Sense::Click, label);
    if (r.clicked_or_activated()) {
        on = !on;
        r.mark_changed();
    }
    // Runs after the flip, so the slide heads for the new state in the same frame, and before the
    // visibility return, so it is also updated for a row out of view.
    const float t = animate_bool(ui.ctx(), Id(r.id).with("tessel-ui-switch"), on, slide_seconds, ease_out_expo);
    if (!r.visible) return r;

    const Painter painter = ui.painter();
    const Rect& rect = r.rect;
    const Rect track = Rect::from_min_size({rect.min.x, rect.min.y + 1}, {track_width, track_height});
    painter.rect_filled(track, 9, chrome::mix(c.accent, c.field_border, t));
    const ImVec2 centre(rect.min.x + 11 + 10 * t, track.centre().y);
    painter.circle_filled({centre.x, centre.y + 1}, 7.5f, knob_shadow);
    painter.circle_filled(centre, 7, knob);
    if (r.has_focus) focus_ring(painter, track, 9, c.accent);
    painter.galley({rect.min.x + text_left, rect.min.y + label_offset}, *label_galley, c.text);
    if (description_galley)
        painter.galley({rect.min.x + text_left, rect.min.y + label_galley->size.y + description_offset},
                       *description_galley, c.text_muted);
    return r;
}

}  // namespace tessel_ui::widgets::switch_
