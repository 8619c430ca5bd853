#include <tessel_ui/widgets/menu_item.hpp>

#include <tessel_ui/chrome/focus_visible.hpp>
#include <tessel_ui/icons.hpp>

#include <imgui.h>

#include <algorithm>

namespace tessel_ui::widgets {
namespace {

constexpr float height = 28;

}  // namespace

bool row_highlight(Ui& ui, const Response& row) {
    const ImGuiIO& io = ImGui::GetIO();
    if (row.hovered && (io.MouseDelta.x != 0 || io.MouseDelta.y != 0)) ui.request_focus(row);
    // ImGui puts the focus on a menu's first row when it opens; like a focus ring, that focus shows
    // only while the user navigates with the keyboard.
    const bool focus_shown = row.has_focus && chrome::focus_visible(ui.ctx()).value_or(false);
    return row.hovered || (focus_shown && !row.rect.contains(io.MousePos));
}

Response menu_item(Ui& ui, std::optional<std::string_view> icon, std::string_view label,
                   std::optional<std::string_view> hint, bool danger, bool clickable, std::uint8_t check_state) {
    const theme::Colours& c = ui.colours();
    const bool icon_column = check_state == 2;
    const GalleyRef label_galley = ui.fonts().layout(TextJob::simple(label, FontId::proportional(13), c.text));
    GalleyRef hint_galley;
    if (hint) hint_galley = ui.fonts().layout(TextJob::simple(*hint, FontId::proportional(11), c.text_muted));
    const float lead = icon_column ? 30 : 8;
    const float trail = icon_column ? 8 : 32;
    float width = label_galley->size.x + lead + trail + (hint_galley ? hint_galley->size.x + 16 : 0);
    width = std::max(width, icon_column ? 210.0f : 118.0f);
    if (!ui.sizing_pass()) width = std::max(width, ui.available_width());

    Response r = ui.allocate({width, height}, clickable ? Sense::Click : Sense::Hover, label);
    const bool highlighted = clickable && row_highlight(ui, r);
    if (!r.visible) return r;

    const Painter painter = clickable ? ui.painter() : ui.painter().with_opacity(0.5f);
    Colour icon_colour = danger ? c.bad : c.text_secondary;
    Colour label_colour = danger ? c.bad : c.text;
    Colour hint_colour = c.text_muted;
    Colour check_colour = c.text_secondary;
    if (highlighted) {
        painter.rect_filled(r.rect, 5, danger ? c.bad : c.accent);
        icon_colour = label_colour = hint_colour = check_colour = c.on_accent;
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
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
