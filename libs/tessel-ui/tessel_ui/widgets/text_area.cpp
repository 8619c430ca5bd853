#include <tessel_ui/widgets/text_area.hpp>

#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/detail/imgui_item.hpp>
#include <tessel_ui/widgets/field_frame.hpp>

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <cmath>

namespace tessel_ui::widgets {

namespace {
constexpr float pad_x = 10;
constexpr float pad_y = 8;
constexpr float text_size = 12.5f;
}  // namespace

Response text_area(Ui& ui, std::string_view id, std::string& text, std::string_view hint, float width, float height,
                   bool mono) {
    const theme::Colours& c = ui.colours();
    const float w = std::isfinite(width) ? width : ui.available_width();
    const Response outer = ui.allocate({w, height}, Sense::Hover, id);
    ImGui::SetItemAllowOverlap();
    ShapeSlot slot(ui);
    Response r = outer;
    const FontId font = mono ? FontId::monospace(text_size) : FontId::proportional(text_size);
    {
        detail::CursorScope cursor(ui.window());
        detail::FontScope scope(ui.fonts(), font);
        ImGui::PushOverrideID(outer.id);
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(pad_x, pad_y));
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
        ImGui::PushStyleColor(ImGuiCol_FrameBg, 0u);
        ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, 0u);
        ImGui::PushStyleColor(ImGuiCol_FrameBgActive, 0u);
        ImGui::PushStyleColor(ImGuiCol_Text, c.text.to_imgui());
        ImGui::SetCursorScreenPos(outer.rect.min);
        r.changed = ImGui::InputTextMultiline("##tessel-ui-text-area", &text, outer.rect.size());
        ui.fonts().need_glyphs(font, text);  // ImGui draws it, what was typed in this frame too
        r.id = GImGui->LastItemData.ID;
        r.hovered = ImGui::IsItemHovered();
        r.has_focus = ImGui::IsItemActive();
        r.clicked = ImGui::IsItemClicked(0);
        ImGui::PopStyleColor(4);
        ImGui::PopStyleVar(2);
        ImGui::PopID();
    }
    if (text.empty() && !hint.empty()) {
        // ImGui 1.86 has no hint for multi-line fields.
        const GalleyRef galley = ui.fonts().layout(TextJob::simple(hint, font, c.text_muted));
        ui.painter().with_clip(outer.rect).galley({outer.rect.min.x + pad_x, outer.rect.min.y + pad_y}, *galley,
                                                  c.text_muted);
    }
    field_frame(ui, slot, outer.rect, c, r.has_focus, false);
    if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
    ui.ctx().record(id, r);
    return r;
}

}  // namespace tessel_ui::widgets
