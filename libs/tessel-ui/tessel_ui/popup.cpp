#include <tessel_ui/popup.hpp>

#include <tessel_ui/placement.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <cstdio>

namespace tessel_ui::popup {
namespace {

// The size the popup had in its last frame (zero before it was ever shown).
ImVec2 last_size(ImGuiID id) {
    char name[32];
    std::snprintf(name, sizeof name, "##Popup_%08x", id);  // ImGui's own naming of popup windows
    ImGuiWindow* window = ImGui::FindWindowByName(name);
    return window ? window->Size : ImVec2(0, 0);
}

// Bounds the size of the popup begun next to the screen's, within whatever bounds its caller set: a
// popup taller or wider than the window scrolls instead of leaving it.
void fit_next_size_to(ImVec2 screen) {
    const ImGuiNextWindowData& next = ImGui::GetCurrentContext()->NextWindowData;
    ImVec2 lo(0, 0);
    ImVec2 hi(FLT_MAX, FLT_MAX);
    if (next.Flags & ImGuiNextWindowDataFlags_HasSizeConstraint) {
        lo = ImMax(next.SizeConstraintRect.Min, ImVec2(0, 0));
        hi = ImMax(next.SizeConstraintRect.Max, ImVec2(0, 0));
    }
    hi = ImMin(hi, screen);
    ImGui::SetNextWindowSizeConstraints(ImMin(lo, hi), hi);
}

}  // namespace

void open(ImGuiID id) { ImGui::OpenPopupEx(id, ImGuiPopupFlags_None); }

bool is_open(ImGuiID id) { return ImGui::IsPopupOpen(id, ImGuiPopupFlags_None); }

void close_current() { ImGui::CloseCurrentPopup(); }

chrome::Frame frame(const theme::Colours& colours) {
    chrome::Frame frame = chrome::menu_frame(colours);
    frame.rounding = 4;
    frame.inner_margin = {8, 8, 8, 8};
    return frame;
}

bool chosen(const Response& row) {
    if (!row.clicked_or_activated()) return false;
    close_current();
    return true;
}

bool show_at(Ui& ui, ImGuiID id, ImVec2 pos, const chrome::Frame& frame, const Body& body) {
    if (!is_open(id)) return false;
    // Every popup stays inside the window: moved in from an edge it would cross (by its size in the
    // last frame), and no larger than the window.
    const Rect screen = ui.ctx().screen_rect();
    fit_next_size_to(screen.size());
    ImGui::SetNextWindowPos(keep_on_screen(pos, last_size(id), screen));
    const float w = frame.stroke.width;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding,
                        ImVec2(frame.inner_margin.left + w, frame.inner_margin.top + w));
    ImGui::PushStyleVar(ImGuiStyleVar_PopupBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_PopupRounding, frame.rounding);
    const bool open = ImGui::BeginPopupEx(id, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                                  ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                                  ImGuiWindowFlags_NoMove);
    ImGui::PopStyleVar(3);
    if (!open) return false;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImDrawList* list = window->DrawList;
    // The content goes on the upper channel; the frame, whose size is known only afterwards, below.
    list->ChannelsSplit(2);
    list->ChannelsSetCurrent(1);
    // Entries of a scrolled popup pass under the border, which is painted below them: they are cut
    // at its inner edge.
    ImGui::PushClipRect(window->Pos + ImVec2(w, w), window->Pos + window->Size - ImVec2(w, w), true);
    Ui inner(ui.ctx());
    body(inner);
    ImGui::PopClipRect();
    list->ChannelsSetCurrent(0);
    const Painter painter(list, ui.ctx(), ui.ctx().screen_rect());
    frame.paint(painter, Rect(window->Pos, window->Pos + window->Size));
    list->ChannelsMerge();
    ImGui::EndPopup();
    return true;
}

bool toggle(Ui& ui, const Response& anchor, ImGuiID id) {
    const Id pressed_open = Id(anchor.id).with("tessel-ui-menu-open-at-press");
    Memory& memory = ui.ctx().memory();
    // A press outside an open popup closes it at the end of that frame, so the release on the
    // anchor would open it again: remember that it was open when the press began.
    if (anchor.pressed && ImGui::IsMouseClicked(0)) memory.put(pressed_open, is_open(id));
    if (!anchor.clicked_or_activated()) return false;
    const bool* was_open = memory.get<bool>(pressed_open);
    const bool close = anchor.activated ? is_open(id) : (was_open && *was_open);
    memory.remove(pressed_open);
    if (close) {
        ImGui::ClosePopupToLevel(ImGui::GetCurrentContext()->BeginPopupStack.Size, true);
        return false;
    }
    open(id);
    return true;
}

ImGuiID menu_below_id(const Response& anchor) { return ImHashStr("tessel-ui-menu", 0, anchor.id); }

bool menu_below(Ui& ui, const Response& anchor, float gap, const chrome::Frame& frame, const Body& body,
                Anchor align) {
    const ImGuiID id = menu_below_id(anchor);
    toggle(ui, anchor, id);
    if (!is_open(id)) return false;
    const ImVec2 size = last_size(id);
    const Rect rect = place_popup(anchor.rect, size, {Side::Below, align}, {Side::Above, align}, gap,
                                  ui.ctx().screen_rect());
    return show_at(ui, id, rect.min, frame, body);
}

bool context_menu(Ui& ui, const Response& anchor, const chrome::Frame& frame, const Body& body) {
    const ImGuiID id = ImHashStr("tessel-ui-context-menu", 0, anchor.id);
    const Id where = Id(anchor.id).with("tessel-ui-context-menu-at");
    Memory& memory = ui.ctx().memory();
    if (anchor.secondary_clicked) {
        memory.put(where, ImGui::GetIO().MousePos);
        open(id);
    }
    if (!is_open(id)) {
        memory.remove(where);
        return false;
    }
    const ImVec2* at = memory.get<ImVec2>(where);
    const ImVec2 size = last_size(id);
    const ImVec2 point = at ? *at : anchor.rect.max;
    const Rect rect = place_popup(Rect(point, point), size, {Side::Below, Anchor::Start}, {Side::Above, Anchor::Start},
                                  0, ui.ctx().screen_rect());
    return show_at(ui, id, rect.min, frame, body);
}

}  // namespace tessel_ui::popup
