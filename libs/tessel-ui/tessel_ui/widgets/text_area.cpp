#include <tessel_ui/widgets/text_area.hpp>

#include <tessel_ui/memory.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/detail/edit_text.hpp>
#include <tessel_ui/widgets/detail/imgui_item.hpp>
#include <tessel_ui/widgets/field_frame.hpp>
#include <tessel_ui/widgets/text_lines.hpp>

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace tessel_ui::widgets {

namespace {
constexpr float pad_x = 10;
constexpr float pad_y = 8;
constexpr float text_size = 12.5f;
constexpr const char* field_label = "##tessel-ui-text-area";

// What a field keeps between frames: the lines of its text (and the text's revision, where it has
// one), and the child window that ImGui's field and the field at rest share (its scroll position
// and scroll bar).
struct KeptField {
    TextLines lines;
    std::optional<std::uint64_t> revision;
    ImGuiID child = 0;
    bool editor_keeps = true;  // whether the editor gives the text back as it was; decided as an edit starts
    bool glyphs_asked = false;  // for the text as the editor holds it, since the edit started
};

// Whether ImGui's own field draws this frame: while it is edited, and in a frame whose press,
// keyboard activation or scroll bar release may start an edit (ImGui then places the caret where
// the press landed). At other times the toolkit draws the field at rest.
bool may_edit(ImGuiID id, const Rect& rect, const KeptField& kept) {
    const ImGuiContext& g = *GImGui;
    if (g.ActiveId == id || g.NavActivateId == id || g.NavActivateInputId == id) return true;
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && rect.contains(g.IO.MousePos)) return true;
    // Dragging the scroll bar of a field edited before, and letting it go, goes on editing it.
    if (ImGui::GetInputTextState(id) && kept.child != 0)
        if (ImGuiWindow* child = ImGui::FindWindowByID(kept.child)) {
            const ImGuiID bar = ImGui::GetWindowScrollbarID(child, ImGuiAxis_Y);
            if (g.ActiveId == bar || (g.ActiveId == 0 && g.ActiveIdPreviousFrame == bar)) return true;
        }
    return false;
}

// ImGui sizes its own copy of the text by the string's capacity as an edit starts; typing past
// that grows the copy, its UTF-8 twin and the string, each by copying all of it (some tens of
// milliseconds for megabytes). Room for a long stretch of typing is made before the edit instead.
void make_room_for_typing(std::string& text) {
    const std::size_t room = text.size() + std::max<std::size_t>(256, text.size() / 32);
    if (text.capacity() < room) text.reserve(room);
}

// Draws the line that `from` starts with (up to its first line feed) as ImGui's field draws its
// text, from the left end `x` at the height `y`: every glyph but blanks whose box meets the clip
// rectangle horizontally, the walk ending past its right. ImGui rounds only where its whole text
// starts, so the lines below keep their fraction of a pixel. Returns the part walked.
std::string_view draw_line(ImDrawList& list, std::string_view from, float x, float y, ImU32 colour) {
    const ImGuiContext& g = *GImGui;
    const ImFont& font = *g.Font;
    const float scale = g.FontSize / font.FontSize;
    const ImVec4 clip = list._CmdHeader.ClipRect;
    const ImU32 untinted = colour | ~IM_COL32_A_MASK;
    const char* s = from.data();
    const char* end = s + from.size();
    while (s < end && *s != '\n' && x <= clip.z) {
        unsigned int c = static_cast<unsigned char>(*s);
        s += c < 0x80 ? 1 : ImTextCharFromUtf8(&c, s, end);
        if (c == '\r') continue;
        const ImFontGlyph* glyph = font.FindGlyph(static_cast<ImWchar>(c));
        if (!glyph) continue;
        if (c != ' ' && c != '\t') {
            const float x1 = x + glyph->X0 * scale;
            const float x2 = x + glyph->X1 * scale;
            if (x1 <= clip.z && x2 >= clip.x) {
                list.PrimReserve(6, 4);
                list.PrimRectUV(ImVec2(x1, y + glyph->Y0 * scale), ImVec2(x2, y + glyph->Y1 * scale), ImVec2(glyph->U0, glyph->V0),
                                ImVec2(glyph->U1, glyph->V1), glyph->Colored ? untinted : colour);
            }
        }
        x += glyph->AdvanceX * scale;
    }
    return from.substr(0, std::size_t(s - from.data()));
}

// The field at rest, laid out as ImGui's multi-line field lays itself out while not edited (group,
// item, child window, content size), so that hovering, tabbing and scrolling stay its own; only
// the lines in view are drawn, each only as far as the field shows it.
void draw_at_rest(Fonts& fonts, FontId font, ImGuiID id, ImVec2 size, std::string_view text, KeptField& kept) {
    ImGuiContext& g = *GImGui;
    const ImGuiStyle& style = g.Style;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImGui::BeginGroup();
    const ImRect frame(window->DC.CursorPos, ImVec2(window->DC.CursorPos.x + size.x, window->DC.CursorPos.y + size.y));
    const ImVec2 backup = window->DC.CursorPos;
    ImGui::ItemSize(frame, style.FramePadding.y);
    if (!ImGui::ItemAdd(frame, id, &frame, ImGuiItemFlags_Inputable)) {
        ImGui::EndGroup();
        return;
    }
    window->DC.CursorPos = backup;
    ImGui::PushStyleColor(ImGuiCol_ChildBg, style.Colors[ImGuiCol_FrameBg]);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, style.FrameRounding);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, style.FrameBorderSize);
    const bool shown = ImGui::BeginChildEx(field_label, id, size, true, ImGuiWindowFlags_NoMove);
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
    ImGuiWindow* child = g.CurrentWindow;
    kept.child = child->ID;
    if (shown) {
        child->DC.NavLayersActiveMaskNext |= 1 << child->DC.NavLayerCurrent;
        child->DC.CursorPos.x += style.FramePadding.x;
        child->DC.CursorPos.y += style.FramePadding.y;
        if (ImGui::ItemHoverable(frame, id)) g.MouseCursor = ImGuiMouseCursor_TextInput;
        const float left = std::floor(child->DC.CursorPos.x);
        const float top = std::floor(child->DC.CursorPos.y);
        const float line_height = g.FontSize;
        const ImVec4 clip = child->DrawList->_CmdHeader.ClipRect;
        // The lines that reach into the clip rectangle.
        const auto first = std::size_t(std::max(0.0f, std::floor((clip.y - top) / line_height)));
        const auto last = std::min(kept.lines.count(), std::size_t(std::max(0.0f, std::floor((clip.w - top) / line_height) + 1)));
        const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
        if ((colour & IM_COL32_A_MASK) != 0)
            for (std::size_t i = first; i < last; ++i) {
                const std::string_view line = kept.lines.from_line(text, i);
                fonts.need_glyphs(font, draw_line(*child->DrawList, line, left, top + float(i) * line_height, colour));
            }
        const float inner_width = size.x - child->ScrollbarSizes.x;
        ImGui::Dummy(ImVec2(inner_width, float(kept.lines.count()) * line_height + style.FramePadding.y));
    }
    ImGui::EndChild();
    ImGui::EndGroup();
}

// The field over `text`, whose lines at rest are found again when `revision` moved or, without
// one, when the text differs from the one they were found in.
Response field(Ui& ui, std::string_view id, std::string& text, std::optional<std::uint64_t> revision, std::string_view hint,
               float width, float height, bool mono, const TextAreaLook& look) {
    const theme::Colours& c = ui.colours();
    const float w = std::isfinite(width) ? width : ui.available_width();
    const Response outer = ui.allocate({w, height}, Sense::Hover, id);
    ImGui::SetItemAllowOverlap();
    ShapeSlot slot(ui);
    Response r = outer;
    r.enabled = ui.enabled();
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
        ImGui::PushStyleColor(ImGuiCol_Text, look.text.value_or(c.text).to_imgui());
        ImGui::SetCursorScreenPos(outer.rect.min);
        const ImGuiID field = ImGui::GetID(field_label);
        KeptField& kept = ui.ctx().memory().get_or_insert(Id(outer.id).with("tessel-ui-text-area-lines"), KeptField{});
        if (look.take_focus || may_edit(field, outer.rect, kept)) {
            // A focus asked for reaches only the real field, so it is drawn until it has the keyboard.
            if (look.take_focus) ImGui::SetKeyboardFocusHere(0);
            // A disabled field is read, selected and copied from, not changed; so is a text the
            // editor would not give back as it was. That is decided before the edit starts and holds
            // through it: what the editor writes it can give back, and a long text is read once.
            if (GImGui->ActiveId != field) kept.editor_keeps = detail::editor_keeps(text);
            const ImGuiInputTextFlags flags =
                ui.enabled() && kept.editor_keeps ? ImGuiInputTextFlags_None : ImGuiInputTextFlags_ReadOnly;
            if (GImGui->ActiveId != field && flags == ImGuiInputTextFlags_None) make_room_for_typing(text);
            r.changed = ImGui::InputTextMultiline(field_label, &text, outer.rect.size(), flags);
            // ImGui draws the text, what was typed in this frame too. An editable field's text
            // changes only through the editor, which reports it: a text of some megabytes is looked
            // through as the edit starts and at each change, not in every frame of it.
            if (flags != ImGuiInputTextFlags_None || r.changed || !kept.glyphs_asked) ui.fonts().need_glyphs(font, text);
            kept.glyphs_asked = flags == ImGuiInputTextFlags_None;
            r.has_focus = ImGui::IsItemActive();
            if (look.take_focus && r.has_focus)
                if (ImGuiInputTextState* state = ImGui::GetInputTextState(field)) {
                    state->Stb.cursor = state->CurLenW;  // continue the text rather than select it
                    state->ClearSelection();
                }
            r.clicked = ImGui::IsItemClicked(0);
        } else {
            kept.glyphs_asked = false;
            if (revision ? kept.revision != revision : !kept.lines.made_of(text)) {
                kept.lines = TextLines(text);
                kept.revision = revision;
            }
            draw_at_rest(ui.fonts(), font, field, outer.rect.size(), text, kept);
        }
        r.id = GImGui->LastItemData.ID;
        r.hovered = ImGui::IsItemHovered();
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
    if (look.framed) field_frame(ui, slot, outer.rect, c, r.has_focus, false);
    if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
    ui.ctx().record(id, r);
    return r;
}

}  // namespace

Response text_area(Ui& ui, std::string_view id, std::string& text, std::string_view hint, float width, float height,
                   bool mono) {
    return field(ui, id, text, std::nullopt, hint, width, height, mono, {});
}

Response text_area(Ui& ui, std::string_view id, std::string& text, std::string_view hint, float width, float height,
                   bool mono, const TextAreaLook& look) {
    return field(ui, id, text, std::nullopt, hint, width, height, mono, look);
}

Response text_area(Ui& ui, std::string_view id, EditedText& text, std::string_view hint, float width, float height,
                   bool mono) {
    const Response r = field(ui, id, text.for_editing(), text.revision(), hint, width, height, mono, {});
    if (r.changed) text.mark_changed();
    return r;
}

}  // namespace tessel_ui::widgets
