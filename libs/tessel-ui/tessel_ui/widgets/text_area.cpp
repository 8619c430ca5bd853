#include <tessel_ui/widgets/text_area.hpp>

#include <tessel_ui/memory.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/detail/edit_text.hpp>
#include <tessel_ui/widgets/detail/imgui_item.hpp>
#include <tessel_ui/widgets/detail/text_field_drawing.hpp>
#include <tessel_ui/widgets/detail/text_field_keys.hpp>
#include <tessel_ui/widgets/detail/text_field_state.hpp>
#include <tessel_ui/widgets/field_frame.hpp>

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace tessel_ui::widgets {

namespace {

using detail::KeyOutcome;
using detail::TextFieldState;
using detail::TextPlace;

constexpr float pad_x = 10;
constexpr float pad_y = 8;
constexpr float text_size = 12.5f;
constexpr const char* field_label = "##tessel-ui-text-area";

// A string grows by copying all of it (some milliseconds for megabytes); room for a long stretch
// of typing is made as the edit starts instead.
void make_room_for_typing(std::string& text) {
    const std::size_t room = text.size() + std::max<std::size_t>(256, text.size() / 32);
    if (text.capacity() < room) text.reserve(room);
}

// Widths measured in another font, or before the atlas was built again, are measured anew.
void measure_in_current_font(Fonts& fonts, TextFieldState& kept) {
    const ImGuiContext& g = *GImGui;
    if (kept.font == g.Font && kept.font_size == g.FontSize && kept.font_generation == fonts.generation()) return;
    kept.font = g.Font;
    kept.font_size = g.FontSize;
    kept.font_generation = fonts.generation();
    kept.editing.widths().set_advances(detail::current_advances());
}

// Scrolls the field so that the caret is in view, as ImGui's field does: sideways by a quarter of
// its width when the caret leaves it, down or up by as far as it takes.
void follow_caret(std::string_view text, TextFieldState& kept, ImGuiWindow& child, ImVec2 size, float scroll_y, TextPlace& at) {
    const ImGuiContext& g = *GImGui;
    const ImGuiStyle& style = g.Style;
    const double x = kept.editing.caret_x(text);
    const float inner_width = size.x - child.ScrollbarSizes.x;
    const double step = inner_width * 0.25;
    const double visible = inner_width - style.FramePadding.x;
    const double before = kept.scroll_x;
    if (x < kept.scroll_x) kept.scroll_x = std::floor(std::max(0.0, x - step));
    else if (x - visible >= kept.scroll_x) kept.scroll_x = std::floor(x - visible + step);
    at.left -= float(kept.scroll_x - before);
    const float caret_bottom = float(kept.editing.caret_line(text) + 1) * g.FontSize;
    if (caret_bottom - g.FontSize < scroll_y) scroll_y = std::max(0.0f, caret_bottom - g.FontSize);
    else if (caret_bottom - size.y >= scroll_y) scroll_y = caret_bottom - size.y + style.FramePadding.y * 2.0f;
    const float most = std::max(float(at.lines) * g.FontSize + style.FramePadding.y * 2.0f - size.y, 0.0f);
    scroll_y = std::clamp(scroll_y, 0.0f, most);
    // Moved in this frame rather than the next, so the text does not lag a frame behind.
    at.top += std::floor(child.Scroll.y) - std::floor(scroll_y);
    at.unrounded_top += child.Scroll.y - scroll_y;
    child.Scroll.y = scroll_y;
    kept.follow_caret = false;
}

// The edit starts, as ImGui's field starts one: it takes the keys its caret moves by from the
// window's navigation. What the field may change is decided here and holds through the edit: a
// text the editor would not give back as it was stays read-only, and a long text is read once.
void start_edit(std::string& text, bool enabled, TextFieldState& kept, ImGuiID id, ImGuiWindow* window) {
    ImGuiContext& g = *GImGui;
    kept.editor_keeps = detail::editor_keeps(text);
    if (enabled && kept.editor_keeps) make_room_for_typing(text);
    kept.editing.clamp(text);
    if (!kept.edited_before) {
        kept.editing.forget();
        kept.scroll_x = 0;
    }
    kept.editing.begin(text);
    kept.blink = detail::blink_rest;
    kept.edited_before = true;
    ImGui::SetActiveID(id, window);
    ImGui::SetFocusID(id, window);
    ImGui::FocusWindow(window);
    g.ActiveIdUsingNavDirMask |= (1 << ImGuiDir_Left) | (1 << ImGuiDir_Right) | (1 << ImGuiDir_Up) | (1 << ImGuiDir_Down);
    g.ActiveIdUsingNavInputMask |= 1 << ImGuiNavInput_Cancel;
    g.ActiveIdUsingKeyInputMask |= (ImU64(1) << ImGuiKey_Home) | (ImU64(1) << ImGuiKey_End) | (ImU64(1) << ImGuiKey_PageUp) |
                                   (ImU64(1) << ImGuiKey_PageDown);
}

// A press places the caret (with Shift, the selection reaches there), a drag selects, a double
// click selects everything, and the drag after it leaves that selection be until the release.
void take_pointer(std::string_view text, TextFieldState& kept, const ImRect& frame, const ImGuiWindow& child, bool hovered) {
    const ImGuiContext& g = *GImGui;
    const ImGuiIO& io = g.IO;
    TextEditing& e = kept.editing;
    const double mouse_x = double(io.MousePos.x - frame.Min.x - g.Style.FramePadding.x) + kept.scroll_x;
    const float mouse_y = io.MousePos.y - child.DC.CursorPos.y;
    const auto line = std::ptrdiff_t(std::floor(mouse_y / g.FontSize));
    if (hovered && io.MouseDoubleClicked[0]) {
        e.select_all(text);
        kept.all_selected_by_mouse = true;
    } else if (io.MouseClicked[0] && !kept.all_selected_by_mouse) {
        if (hovered) {
            e.press(text, mouse_y < 0 ? -1 : line, mouse_x, io.KeyShift);
            kept.blink = detail::blink_rest;
        }
    } else if (io.MouseDown[0] && !kept.all_selected_by_mouse && (io.MouseDelta.x != 0.0f || io.MouseDelta.y != 0.0f)) {
        e.press(text, mouse_y < 0 ? -1 : line, mouse_x, true);
        kept.blink = detail::blink_rest;
        kept.follow_caret = true;
    }
    if (kept.all_selected_by_mouse && !io.MouseDown[0]) kept.all_selected_by_mouse = false;
}

// The field, laid out as ImGui's multi-line field lays itself out (group, item, child window,
// content size), so that hovering, tabbing, focus and scrolling stay its own; only the lines in
// view are drawn, each only as far as the field shows it, with the caret and selection over them
// while it is edited. Returns whether the text changed.
bool edit_field(Fonts& fonts, FontId font, ImGuiID id, ImVec2 size, std::string& text, bool enabled, TextFieldState& kept) {
    ImGuiContext& g = *GImGui;
    ImGuiIO& io = g.IO;
    const ImGuiStyle& style = g.Style;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImGui::BeginGroup();
    // Alive from inside the group, so that the group (and `IsItemActive` after it) is active with it.
    ImGui::KeepAliveID(id);
    const ImRect frame(window->DC.CursorPos, ImVec2(window->DC.CursorPos.x + size.x, window->DC.CursorPos.y + size.y));
    const ImVec2 backup = window->DC.CursorPos;
    ImGui::ItemSize(frame, style.FramePadding.y);
    if (!ImGui::ItemAdd(frame, id, &frame, ImGuiItemFlags_Inputable)) {
        ImGui::EndGroup();
        return false;
    }
    const bool tabbed_in = (g.LastItemData.StatusFlags & ImGuiItemStatusFlags_FocusedByTabbing) != 0;
    window->DC.CursorPos = backup;
    ImGui::PushStyleColor(ImGuiCol_ChildBg, style.Colors[ImGuiCol_FrameBg]);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, style.FrameRounding);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, style.FrameBorderSize);
    const bool shown = ImGui::BeginChildEx(field_label, id, size, true, ImGuiWindowFlags_NoMove);
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
    ImGuiWindow* child = g.CurrentWindow;
    if (!shown) {
        ImGui::EndChild();
        ImGui::EndGroup();
        return false;
    }
    child->DC.NavLayersActiveMaskNext |= 1 << child->DC.NavLayerCurrent;
    child->DC.CursorPos.x += style.FramePadding.x;
    child->DC.CursorPos.y += style.FramePadding.y;
    const bool hovered = ImGui::ItemHoverable(frame, id);
    if (hovered) g.MouseCursor = ImGuiMouseCursor_TextInput;

    const ImGuiID bar = ImGui::GetWindowScrollbarID(child, ImGuiAxis_Y);
    const bool clicked = hovered && io.MouseClicked[0];
    const bool by_nav = g.ActiveId != id && (g.NavActivateInputId == id || (g.NavActivateId == id && g.NavInputSource == ImGuiInputSource_Keyboard));
    const bool scroll_ended = kept.edited_before && g.ActiveId == 0 && g.ActiveIdPreviousFrame == bar;
    const bool scrolling = kept.edited_before && g.ActiveId == bar;
    const bool activates = clicked || scroll_ended || by_nav || tabbed_in;
    if (activates && g.ActiveId != id) {
        start_edit(text, enabled, kept, id, window);
    }
    bool leave = g.ActiveId == id && io.MouseClicked[0] && !activates;  // a press outside ends the edit
    const bool editing_view = g.ActiveId == id || scrolling;
    const bool editable = enabled && kept.editor_keeps;
    measure_in_current_font(fonts, kept);
    TextEditing& e = kept.editing;
    bool changed = false;
    float scroll_y = child->Scroll.y;
    if (g.ActiveId == id) {
        e.clamp(text);
        g.ActiveIdAllowOverlap = !io.MouseDown[0];
        g.WantTextInputNextFrame = 1;
        take_pointer(text, kept, frame, *child, hovered);
        if (!io.InputQueueCharacters.empty()) {
            // Ctrl takes the keys for shortcuts, but Ctrl+Alt (AltGr) types on some keyboards.
            if (!(io.KeyCtrl && !io.KeyAlt) && editable && !by_nav && e.type(text, detail::typed_characters())) {
                changed = true;
                kept.follow_caret = true;
                kept.blink = detail::blink_rest;
            }
            io.InputQueueCharacters.resize(0);
        }
        if (!g.ActiveIdIsJustActivated && !leave) {
            const KeyOutcome keys = detail::take_keys(text, kept, editable, *child, size, scroll_y);
            changed |= keys.changed;
            leave |= keys.leave;
        }
    }

    const std::size_t lines = editing_view ? e.lines().line_feeds() + 1 : e.lines().count();
    TextPlace at{std::floor(child->DC.CursorPos.x - float(editing_view ? kept.scroll_x : 0.0)), std::floor(child->DC.CursorPos.y),
                 child->DC.CursorPos.y, g.FontSize, lines};
    if (editing_view && kept.follow_caret) follow_caret(text, kept, *child, size, scroll_y, at);
    const ImVec4 clip = child->DrawList->_CmdHeader.ClipRect;
    // The lines that reach into the clip rectangle.
    const auto first = std::size_t(std::max(0.0f, std::floor((clip.y - at.top) / at.line_height)));
    const auto last = std::min(lines, std::size_t(std::max(0.0f, std::floor((clip.w - at.top) / at.line_height) + 1)));
    if (editing_view && e.has_selection()) detail::draw_selection(*child->DrawList, text, kept, at, first, last);
    detail::draw_lines(fonts, font, *child->DrawList, text, kept, at, first, last, editing_view && kept.scroll_x > 0);
    if (editing_view) detail::draw_caret(*child->DrawList, text, kept, at);
    const float inner_width = size.x - child->ScrollbarSizes.x;
    ImGui::Dummy(ImVec2(inner_width, float(lines) * g.FontSize + style.FramePadding.y));
    ImGui::EndChild();
    ImGui::EndGroup();
    if (leave && g.ActiveId == id) ImGui::ClearActiveID();
    if (changed) kept.lines_patched = true;
    return changed;
}

// Once an edit ends, the lines patched through it know their text again (a field without a
// revision finds out whether its text changed by that).
void settle_lines(std::string_view text, ImGuiID field, TextFieldState& kept) {
    if (GImGui->ActiveId == field || !kept.lines_patched) return;
    kept.editing.lines().adopt(text);
    kept.lines_patched = false;
}

// The field over `text`; `edited`, where the text has a revision, is told of each change. The
// lines are found again when the revision moved or, without one, when the text differs from the
// one they were made of (or patched to).
Response field(Ui& ui, std::string_view id, std::string& text, EditedText* edited, std::string_view hint, float width,
               float height, bool mono, const TextAreaLook& look) {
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
        // Not kept alive here: ImGui tells an item active in its group by its id coming alive there.
        const ImGuiID field = ImGui::GetCurrentWindow()->GetIDNoKeepAlive(field_label);
        TextFieldState& kept = ui.ctx().memory().get_or_insert(Id(outer.id).with("tessel-ui-text-area-lines"), TextFieldState{});
        const std::optional<std::uint64_t> revision = edited ? std::optional(edited->revision()) : std::nullopt;
        if (GImGui->ActiveId != field) {
            settle_lines(text, field, kept);
            if (revision ? kept.revision != revision : !kept.editing.lines().made_of(text)) {
                kept.editing.reset(text);
                kept.revision = revision;
            }
        } else if (revision ? kept.revision != revision : text.size() != kept.editing.lines().size()) {
            // Its owner put another text in place while it is edited: the edit goes on over that one.
            kept.editing.replace_text(text);
            kept.lines_patched = false;
            kept.revision = revision;
        }
        if (look.take_focus) ImGui::SetKeyboardFocusHere(0);
        r.changed = edit_field(ui.fonts(), font, field, outer.rect.size(), text, ui.enabled(), kept);
        settle_lines(text, field, kept);
        if (r.changed && edited) {
            edited->mark_changed();
            kept.revision = edited->revision();
        }
        r.has_focus = ImGui::IsItemActive();
        // A field that takes the focus continues its text rather than starting at its beginning.
        if (look.take_focus && r.has_focus) kept.editing.move(text, CaretMove::TextEnd, false);
        r.clicked = ImGui::IsItemClicked(0);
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
    return field(ui, id, text, nullptr, hint, width, height, mono, {});
}

Response text_area(Ui& ui, std::string_view id, std::string& text, std::string_view hint, float width, float height,
                   bool mono, const TextAreaLook& look) {
    return field(ui, id, text, nullptr, hint, width, height, mono, look);
}

Response text_area(Ui& ui, std::string_view id, EditedText& text, std::string_view hint, float width, float height,
                   bool mono) {
    return field(ui, id, text.for_editing(), &text, hint, width, height, mono, {});
}

}  // namespace tessel_ui::widgets
