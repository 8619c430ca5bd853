#include <tessel_ui/widgets/inspector.hpp>

#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/animation.hpp>
#include <tessel_ui/widgets/detail/imgui_item.hpp>
#include <tessel_ui/widgets/icon_button.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace tessel_ui::widgets::inspector {
namespace {

constexpr float header_height = 36;
constexpr float key_step = 16;
constexpr float min_body_height = 16;
// The footer's content sits this far inside its strip.
constexpr float footer_inset_x = 12;
constexpr float footer_inset_y = 8;

Id width_id() { return Id::global("tessel-ui-inspector-width"); }
Id drag_id() { return Id::global("tessel-ui-inspector-drag"); }
Id handle_id(Id panel) { return panel.with("tessel-ui-inspector-handle"); }
Id content_height_id(Id panel) { return panel.with("tessel-ui-inspector-content-height"); }
Id footer_id(Id panel) { return panel.with("tessel-ui-inspector-footer"); }
Id body_scroll_id(Id panel) { return panel.with("tessel-ui-inspector-body"); }

struct DragRecord {
    Id handle;
    float start_width = default_width;
    float start_x = 0;
};

float sanitise(float w) {
    if (!std::isfinite(w)) return default_width;
    return std::round(std::clamp(w, min_width, max_width));
}

float linear(float x) { return x; }

float dragged_width(const DragRecord& d) { return sanitise(d.start_width - (ImGui::GetIO().MousePos.x - d.start_x)); }

// Stores a measured height when it moved by more than half a point; true when it did.
bool remember_height(Memory& memory, Id id, float height) {
    const float* old = memory.get<float>(id);
    if (old && std::abs(*old - height) <= 0.5f) return false;
    memory.put(id, height);
    return true;
}

// Whether `window` is `ancestor` or lies inside it through child windows only. A popup, a menu or
// a tooltip opened from inside is a window of its own drawn over ours, and is never one of them.
bool inside_through_child_windows(const ImGuiWindow* window, const ImGuiWindow* ancestor) {
    for (; window != nullptr; window = window->ParentWindow) {
        if (window == ancestor) return true;
        if (!(window->Flags & ImGuiWindowFlags_ChildWindow)) return false;
    }
    return false;
}

// Dear ImGui picks the hovered window once, as the frame starts, and an item is hovered only in
// that window. The strip reaches into both sides, and a scrolling area there (a list, a grid, the
// panel's own body) is a child window, so over it the pointer would belong to that child and never
// to the strip, drawn in the parent. While the pointer is on the strip over one of our own child
// windows, the strip's window is made the hovered one for its hit test, and for the rest of the
// frame once the strip takes the pointer, so the lists beneath show no hover and take no press
// under it (the wheel, handled as the frame starts, still scrolls them). The other tools of
// ImGui 1.86 do not fit: ImGuiButtonFlags_FlattenChildren does the same only when the strip's
// window is a root window, and a view may well be drawn inside a child window of its own;
// SetItemAllowOverlap works between items of one window; and a flag or hit-test hole would be
// needed on every caller's child windows. Laying the sides out off the strip would cost the view
// and the panel their edge points. Returns the hovered window it replaced, or nothing when it left
// the hovered window alone.
ImGuiWindow* take_pointer_from_child_windows(const Rect& strip) {
    ImGuiContext& g = *GImGui;
    ImGuiWindow* const under = g.HoveredWindow;
    ImGuiWindow* const own = g.CurrentWindow;
    if (under == nullptr || under == own || !inside_through_child_windows(under, own)) return nullptr;
    if (!ImGui::IsMouseHoveringRect(strip.min, strip.max)) return nullptr;
    g.HoveredWindow = own;
    return under;
}

void handle(Ui& ui, Id panel_id, const Rect& panel_rect) {
    Context& ctx = ui.ctx();
    Memory& memory = ctx.memory();
    const Id hid = handle_id(panel_id);
    const Rect strip({panel_rect.min.x - 4, panel_rect.min.y}, {panel_rect.min.x + 3, panel_rect.max.y});
    ImGuiWindow* const taken_from = take_pointer_from_child_windows(strip);
    Response r = ui.interact(strip, hid.value(), Sense::ClickAndDrag);
    // The child window keeps the pointer when the strip did not take it after all.
    if (taken_from != nullptr && !r.hovered) GImGui->HoveredWindow = taken_from;
    ctx.record("tessel-ui-inspector-handle", r);
    const ImGuiIO& io = ImGui::GetIO();
    if (r.drag_started && ImGui::IsMousePosValid(&io.MousePos)) {
        // The drag began at the press: measure from there so the threshold is not lost.
        const float start_x = io.MouseClickedPos[0].x;
        memory.put(drag_id(), DragRecord{hid, drag_handle(ctx), start_x});
    }
    if (r.drag_stopped) {
        // The response has already let go of the drag, so the width comes from the record.
        if (const DragRecord* d = memory.get<DragRecord>(drag_id()); d && d->handle == hid) width(ctx, dragged_width(*d));
        memory.remove(drag_id());
    } else if (r.double_clicked) {
        width(ctx, default_width);
    } else if (r.has_focus && !r.dragged) {
        int steps = 0;
        while (ctx.consume_key(mods::none, Key::Left)) ++steps;
        while (ctx.consume_key(mods::none, Key::Right)) --steps;
        if (steps != 0) width(ctx, drag_handle(ctx) + float(steps) * key_step);
    }
    chrome::tooltip(r, "Drag to resize - double-click to reset",
                    {{Side::Left, Anchor::Centre}, {Side::Right, Anchor::Centre}, 8,
                     std::numeric_limits<float>::infinity()});
    const bool dragging = r.dragged || memory.contains(drag_id());
    if (r.hovered || dragging) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    const float fade = animate_bool(ctx, hid.with("fade"), r.hovered || r.dragged, 0.15f, linear);
    const float strength = r.has_focus ? 1.0f : 0.6f * fade;
    if (strength > 0) ui.painter().rect_filled(strip, 0, ui.colours().accent.multiply(strength));
}

}  // namespace

std::optional<float> stored_width(Context& ctx) {
    if (const float* w = ctx.memory().get<float>(width_id())) return *w;
    return std::nullopt;
}

float width(Context& ctx, float requested) {
    const float w = sanitise(requested);
    if (w != stored_width(ctx).value_or(default_width)) {
        ctx.memory().put(width_id(), w);
        ctx.request_repaint();
    }
    return w;
}

float drag_handle(Context& ctx) {
    if (const DragRecord* d = ctx.memory().get<DragRecord>(drag_id()); d && ctx.dragged_item() == d->handle.value()) {
        return dragged_width(*d);
    }
    return stored_width(ctx).value_or(default_width);
}

bool is_narrow(const Context& ctx) {
    const float w = std::round(ctx.viewport().inner_width * 32) / 32;
    return w <= narrow_max_window_width;
}

Rect panel(Ui& ui, Id panel_id, const std::function<void(Ui&)>& content) {
    Context& ctx = ui.ctx();
    const Rect area = ui.allocate(ui.available_size(), Sense::Hover).rect;
    Rect panel_rect, rest;
    if (is_narrow(ctx)) {
        const float* content_h = ctx.memory().get<float>(content_height_id(panel_id));
        const float h = std::min(std::max(std::round(0.45f * area.height()), (content_h ? *content_h : 0) + header_height),
                                 area.height());
        panel_rect = Rect({area.min.x, area.max.y - h}, area.max);
        rest = Rect(area.min, {area.max.x, panel_rect.min.y});
    } else {
        // The handle is interacted with before the content and the view the caller draws in the rest,
        // so no item of theirs takes its pointer.
        const float before = std::min(drag_handle(ctx), area.width());
        handle(ui, panel_id, Rect({area.max.x - before, area.min.y}, area.max));
        const float w = std::min(drag_handle(ctx), area.width());
        panel_rect = Rect({area.max.x - w, area.min.y}, area.max);
        rest = Rect(area.min, {panel_rect.min.x, area.max.y});
    }
    if (content) ui.child(panel_rect, content);
    return rest;
}

FrameOutput frame(Ui& ui, Id panel_id, const Header& header, const std::function<void(Ui&)>& body,
                  const std::function<void(Ui&)>& footer) {
    FrameOutput out;
    Context& ctx = ui.ctx();
    Memory& memory = ctx.memory();
    const theme::Colours& c = ui.colours();
    const Rect area = ui.allocate(ui.available_size(), Sense::Hover).rect;
    const Painter painter = ui.painter().with_clip(area);
    const Stroke border{1, c.border};
    const Stroke divider{1, c.divider};
    if (is_narrow(ctx)) painter.hline(area.min.x, area.max.x, area.min.y + 0.5f, border);
    else painter.vline(area.min.x + 0.5f, area.min.y, area.max.y, border);

    // Header: title, subtitle and the copy button.
    const Rect head(area.min, {area.max.x, std::min(area.max.y, area.min.y + header_height)});
    painter.hline(head.min.x, head.max.x, head.max.y - 0.5f, divider);
    const Rect inset({head.min.x + 12, head.min.y}, {head.max.x - 6, head.max.y - 1});
    float text_right = inset.max.x;
    if (header.copy_text) {
        ui.child(Rect({inset.max.x - 24, std::round(inset.centre().y - 12)}, {inset.max.x, std::round(inset.centre().y + 12)}),
                 [&](Ui& inner) {
                     if (icon_button(inner, icons::copy, "Copy", 24).clicked_or_activated()) {
                         ImGui::SetClipboardText(std::string(*header.copy_text).c_str());
                         out.copied = true;
                     }
                 });
        text_right -= 24 + 8;
    }
    {
        TextJob title = TextJob::simple(header.title, theme::semibold(13), c.text);
        title.wrap.max_width = std::max(0.0f, text_right - inset.min.x);
        title.wrap.max_rows = 1;
        title.wrap.break_anywhere = true;
        const GalleyRef t = ui.fonts().layout(title);
        GalleyRef sub;
        if (header.subtitle) {
            TextJob s = TextJob::simple(*header.subtitle, FontId::monospace(11), c.text_muted,
                                        std::max(0.0f, inset.width() - 32));
            s.wrap.max_rows = 1;
            sub = ui.fonts().layout(s);
        }
        const float block = t->size.y + (sub ? sub->size.y : 0);
        float y = std::round(inset.centre().y - block / 2);
        const Painter head_painter = painter.with_clip(inset);
        head_painter.galley({inset.min.x, y}, *t, c.text);
        if (sub) head_painter.galley({inset.min.x, y + t->size.y}, *sub, c.text_muted);
    }

    // Footer at its height measured in the previous pass.
    float footer_h = 0;
    if (footer) {
        const float* remembered = memory.get<float>(footer_id(panel_id));
        footer_h = std::min(remembered ? *remembered : 0.0f, std::max(0.0f, area.max.y - head.max.y));
        const Rect strip({area.min.x, area.max.y - footer_h}, area.max);
        float measured = 0;
        ui.child(strip, [&](Ui& inner) {
            inner.child(Rect({strip.min.x + footer_inset_x, strip.min.y + footer_inset_y},
                             {strip.max.x - footer_inset_x, std::max(strip.max.y, strip.min.y + footer_inset_y + 1e4f)}),
                        [&](Ui& content) {
                            footer(content);
                            measured = content.min_rect().height() + 2 * footer_inset_y;
                        });
        });
        if (footer_h > 0) painter.hline(strip.min.x, strip.max.x, strip.min.y + 0.5f, divider);
        if (remember_height(memory, footer_id(panel_id), measured)) ctx.request_discard("inspector foot measured");
    }

    // Body between header and footer.
    const Rect body_rect({area.min.x + (is_narrow(ctx) ? 0.0f : 1.0f), head.max.y}, {area.max.x, area.max.y - footer_h});
    float content_h = 0;
    if (body && body_rect.height() >= min_body_height) {
        detail::CursorScope keep(ui.window());
        ImGui::SetCursorScreenPos(body_rect.min);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::BeginChild(body_scroll_id(panel_id).value(), body_rect.size(), false);
        ImGui::PopStyleVar();
        {
            Ui inner(ctx);
            body(inner);
            content_h = inner.min_rect().height();
        }
        ImGui::EndChild();
    }
    remember_height(memory, content_height_id(panel_id), content_h + footer_h + 14);
    return out;
}

}  // namespace tessel_ui::widgets::inspector
