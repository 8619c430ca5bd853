/*
 * Measures and draws menu rows. The measuring function and the drawing one share the helpers for
 * margins, minimum width and hint layout, so a width worked out beforehand fits the row drawn
 * later. Drawing lays out hint and label, settles the width, allocates the row, lets the highlight
 * rule move the focus, and paints only when the row is visible.
 */
#include <tessel_ui/widgets/menu_item.hpp>

#include <tessel_ui/chrome/focus_visible.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/one_line.hpp>

#include <imgui.h>

#include <algorithm>

namespace tessel_ui::widgets {
namespace {

constexpr float height = 28;

// The space beside the label: the check or icon column, the margins and the hint with its gap.
float label_margins(bool icon_column, const Galley* hint) {
    // The icon column takes 30 before the label and 8 after it; without it the label has 8 before
    // and 32 after, room for the check mark. A hint 50 wide then makes the total 40 + 66 = 106.
    return (icon_column ? 30.0f + 8.0f : 8.0f + 32.0f) + (hint ? hint->size.x + 16 : 0);
}

float min_width(bool icon_column) { return icon_column ? 210.0f : 118.0f; }

GalleyRef hint_layout(Fonts& fonts, std::optional<std::string_view> hint, const theme::Colours& c) {
    return hint ? fonts.layout(TextJob::simple(*hint, FontId::proportional(11), c.text_muted)) : GalleyRef();
}

}  // namespace

float menu_item_width(Fonts& fonts, std::string_view label, std::optional<std::string_view> hint,
                      std::uint8_t check_state) {
    // Colours do not change the measured width, so a fixed theme serves here, where no Ui supplies
    // one.
    const GalleyRef hint_galley = hint_layout(fonts, hint, theme::DARK);
    const float label_width = fonts.layout(TextJob::simple(label, FontId::proportional(13), {}))->size.x;
    return std::max(label_width + label_margins(check_state == 2, hint_galley.get()), min_width(check_state == 2));
}

bool row_highlight(Ui& ui, const Response& row) {
    const ImGuiIO& io = ImGui::GetIO();
    // Only a moving pointer takes the focus; one resting on a row would otherwise pull it back
    // each frame while the arrow keys move it.
    if (row.hovered && (io.MouseDelta.x != 0 || io.MouseDelta.y != 0)) ui.request_focus(row);
    // ImGui puts the focus on a menu's first row when it opens; like a focus ring, that focus shows
    // only while the user navigates with the keyboard.
    const bool focus_shown = row.has_focus && chrome::focus_visible(ui.ctx()).value_or(false);
    return row.hovered || (focus_shown && !row.rect.contains(io.MousePos));
}

Response menu_item(Ui& ui, std::optional<std::string_view> icon, std::string_view label,
                   std::optional<std::string_view> hint, bool danger, bool clickable, std::uint8_t check_state) {
    return menu_item(ui, icon, label, hint, danger, clickable, check_state, RowFit{});
}

Response menu_item(Ui& ui, std::optional<std::string_view> icon, std::string_view label,
                   std::optional<std::string_view> hint, bool danger, bool clickable, std::uint8_t check_state,
                   const RowFit& fit) {
    const theme::Colours& c = ui.colours();
    const bool icon_column = check_state == 2;
    const GalleyRef hint_galley = hint_layout(ui.fonts(), hint, c);
    const float margins = label_margins(icon_column, hint_galley.get());
    GalleyRef label_galley = ui.fonts().layout(TextJob::simple(label, FontId::proportional(13), c.text));
    // With a maximum of 200 and margins of 40, a label wider than 160 is laid out again to fit
    // 160.
    if (label_galley->size.x + margins > fit.max_width)
        label_galley = one_line(ui.fonts(), label, FontId::proportional(13), c.text, fit.max_width - margins);
    float width = std::max(label_galley->size.x + margins, min_width(icon_column));
    // A sizing pass keeps the row's natural width, since stretching to the available width would
    // hide what the content needs.
    if (!ui.sizing_pass()) width = std::max(width, ui.available_width());
    // The cap comes last and so beats even the minimum: a maximum of 100 gives 100, not 118.
    width = std::min(width, fit.max_width);

    Response r = ui.allocate({width, height}, clickable ? Sense::Click : Sense::Hover, label);
    // Testing clickable first keeps a row that only hovers from requesting the focus.
    const bool by_pointer_or_focus = clickable && row_highlight(ui, r);
    const bool highlighted = by_pointer_or_focus || (clickable && fit.lit);
    if (!r.visible) return r;

    const Painter painter = clickable ? ui.painter() : ui.painter().with_opacity(0.5f);
    Colour icon_colour = danger ? c.bad : c.text_secondary;
    Colour label_colour = danger ? c.bad : c.text;
    Colour hint_colour = c.text_muted;
    Colour check_colour = c.text_secondary;
    if (highlighted) {
        painter.rect_filled(r.rect, 5, danger ? c.bad : c.accent);
        icon_colour = label_colour = hint_colour = check_colour = c.on_accent;
        // A row lit only by its owner leaves the cursor alone, as the pointer may be elsewhere.
        if (by_pointer_or_focus) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    }
    const float x0 = r.rect.min.x + 8;
    const float cy = r.rect.centre().y;
    if (icon_column && icon) painter.glyph({x0 + 7, cy}, 14, *icon, icon_colour);
    const float label_x = icon_column ? x0 + 22 : x0;
    painter.galley_in({label_x, cy - label_galley->size.y / 2}, *label_galley, label_colour);
    if (hint_galley)
        painter.galley_in({r.rect.max.x - 8 - hint_galley->size.x, cy - hint_galley->size.y / 2}, *hint_galley,
                          hint_colour);
    if (check_state == 1) painter.glyph({r.rect.max.x - 15, cy}, 16, icons::check, check_colour);
    return r;
}

}  // namespace tessel_ui::widgets
