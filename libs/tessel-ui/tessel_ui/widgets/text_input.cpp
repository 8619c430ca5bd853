#include <tessel_ui/widgets/text_input.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/detail/edit_text.hpp>
#include <tessel_ui/widgets/detail/imgui_item.hpp>
#include <tessel_ui/widgets/field_frame.hpp>

#include <hvx_core/utf8.hpp>

#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>

namespace tessel_ui::widgets {
namespace {

float resolve_width(const Ui& ui, float width) { return std::isfinite(width) ? width : ui.available_width(); }

// The outer rectangle of a field: hover only, and other items (the text field inside) may take the
// pointer from it.
Response allocate_field(Ui& ui, ImVec2 size) {
    const Response outer = ui.allocate(size, Sense::Hover);
    ImGui::SetItemAllowOverlap();
    return outer;
}

void record(Ui& ui, std::string_view name, const Response& r) {
    if (!name.empty()) ui.ctx().record(name, r);
}

}  // namespace

namespace detail {

bool editor_keeps(std::string_view text) {
    // In UTF-8, 0xF0 to 0xF4 lead the four-byte sequences of the characters past U+FFFF.
    return hvx_core::utf8::valid(text) && text.find_first_of(std::string_view("\0\xF0\xF1\xF2\xF3\xF4", 6)) == std::string_view::npos;
}

Response edit_text(Ui& ui, ImGuiID id, const Rect& area, std::string& text, std::string_view hint,
                   const EditStyle& style) {
    ImGuiContext& g = *GImGui;
    Response r;
    r.ctx = &ui.ctx();
    r.rect = area;
    r.sense = Sense::Click;
    r.enabled = ui.enabled();
    if (area.empty()) return r;

    CursorScope cursor(ui.window());
    FontScope font(ui.fonts(), style.font);
    ImGui::PushOverrideID(id);
    constexpr const char* label = "##tessel-ui-text";
    const bool was_active = g.ActiveId == ImGui::GetID(label);  // the field's own id
    const bool draw_own_text = style.align_right && !was_active;
    const float font_size = ImGui::GetFontSize();
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, std::max(0.0f, (area.height() - font_size) / 2)));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, 0u);
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, 0u);
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, 0u);
    ImGui::PushStyleColor(ImGuiCol_Text, draw_own_text ? 0u : style.text.to_imgui());
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, style.hint.to_imgui());
    ImGui::SetCursorScreenPos(area.min);
    ImGui::SetNextItemWidth(area.width());
    const ImGuiID field = ImGui::GetID(label);
    const Id placing_cursor = Id(field).with("tessel-ui-text-focus-asked");
    if (style.take_focus) {
        ImGui::SetKeyboardFocusHere(0);
        ui.ctx().memory().put(placing_cursor, true);
    }
    ImGuiInputTextFlags flags = ImGuiInputTextFlags_None;
    if (style.password) flags |= ImGuiInputTextFlags_Password;
    if (!ui.enabled() || !editor_keeps(text)) flags |= ImGuiInputTextFlags_ReadOnly;
    const std::string hint_text(hint);
    r.changed = ImGui::InputTextWithHint(label, hint_text.c_str(), &text, flags);
    // ImGui draws the field's text itself: what was typed in this frame is asked for too. A password
    // shows only "*": its characters are never asked for, so none of them reaches the font's log.
    ui.fonts().need_glyphs(style.font, style.password ? std::string_view("*") : std::string_view(text));
    ui.fonts().need_glyphs(style.font, hint_text);
    ImGui::PopStyleColor(5);
    ImGui::PopStyleVar(2);
    ImGui::PopID();
    r.id = g.LastItemData.ID;
    r.visible = ImGui::IsItemVisible();
    r.hovered = ImGui::IsItemHovered();
    r.pressed = ImGui::IsItemActive() && ImGui::IsMouseDown(0);
    r.clicked = ImGui::IsItemClicked(0);
    r.has_focus = ImGui::IsItemActive();
    if (style.password && r.has_focus) ui.ctx().masked_text().edited(field);
    // ImGui selects all the text of a field focused from code; asked-for focus rather continues
    // the text, the cursor at its end.
    if (r.has_focus && ui.ctx().memory().contains(placing_cursor)) {
        ui.ctx().memory().remove(placing_cursor);
        if (ImGuiInputTextState* state = ImGui::GetInputTextState(field)) {
            state->Stb.cursor = state->CurLenW;
            state->ClearSelection();
        }
    }
    if (draw_own_text && !text.empty()) {
        // ImGui 1.86 edits left-aligned only: the text is right-aligned while it is not being edited.
        const GalleyRef galley = ui.fonts().layout(TextJob::simple(text, style.font, style.text));
        const Painter painter = ui.painter().with_clip(area);
        painter.galley({area.max.x - galley->size.x, area.centre().y - galley->size.y / 2}, *galley, style.text);
    }
    if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
    return r;
}

}  // namespace detail

Response text_input(Ui& ui, std::string& text, std::string_view hint, bool mono, float width, bool password,
                    bool invalid) {
    const theme::Colours& c = ui.colours();
    const Response outer = allocate_field(ui, {resolve_width(ui, width), 32});
    ShapeSlot slot(ui);
    const Rect area({outer.rect.min.x + 10, outer.rect.min.y + 1}, {outer.rect.max.x - 10, outer.rect.max.y - 1});
    const detail::EditStyle style{mono ? FontId::monospace(12.5f) : FontId::proportional(13), c.text, c.text_muted, password, false};
    Response r = detail::edit_text(ui, outer.id, area, text, hint, style);
    field_frame(ui, slot, outer.rect, c, r.has_focus, invalid);
    r.rect = outer.rect;
    record(ui, hint, r);
    return r;
}

Response labelled_input(Ui& ui, std::string_view label, std::string& text, float width, bool align_right) {
    const theme::Colours& c = ui.colours();
    const Response outer = allocate_field(ui, {resolve_width(ui, width), 30});
    ShapeSlot slot(ui);
    const GalleyRef label_galley = ui.fonts().layout(TextJob::simple(label, theme::medium(11), c.text_muted));
    const Rect& o = outer.rect;
    ui.painter().galley({o.min.x + 10, o.centre().y - label_galley->size.y / 2}, *label_galley, c.text_muted);
    const Rect area({o.min.x + 10 + label_galley->size.x + 8, o.min.y + 1}, {o.max.x - 8, o.max.y - 1});
    const detail::EditStyle style{FontId::monospace(12.5f), c.text, c.text_muted, false, align_right};
    Response r = detail::edit_text(ui, outer.id, area, text, "", style);
    field_frame(ui, slot, o, c, r.has_focus, false);
    r.rect = o;
    record(ui, label, r);
    return r;
}

Response search_field(Ui& ui, std::string& text, std::string_view hint, float width) {
    const theme::Colours& c = ui.colours();
    const Response outer = allocate_field(ui, {resolve_width(ui, width), 28});
    ShapeSlot slot(ui);
    const Rect& o = outer.rect;
    ui.painter().glyph({o.min.x + 15, o.centre().y}, 14, icons::search, c.text_muted);
    const Rect area({o.min.x + 28, o.min.y + 1}, {o.max.x - 8, o.max.y - 1});
    const detail::EditStyle style{FontId::proportional(13), c.text, c.text_muted, false, false};
    Response r = detail::edit_text(ui, outer.id, area, text, hint, style);
    field_frame(ui, slot, o, c, r.has_focus, false);
    r.rect = o;
    record(ui, hint, r);
    return r;
}

Response search_box(Ui& ui, std::string& text, std::string_view hint) {
    // ImGui ends the edit on Escape in the same frame, so the press is looked at before the field.
    const bool escape = ui.ctx().keys().pressed(Key::Escape);
    Response field;
    bool editing_before = false;
    const Ui row = ui.horizontal([&](Ui& r) {
        r.add_space(8);
        field = search_field(r, text, hint, r.available_width() - 8);
        editing_before = GImGui->ActiveIdPreviousFrame == field.id;
    });
    if (escape && (field.has_focus || editing_before) && !text.empty()) {
        text.clear();
        field.mark_changed();
    }
    ui.add_space(8);
    Response r = field;
    r.rect = row.min_rect();
    return r;
}

}  // namespace tessel_ui::widgets
