#include <tessel_ui/ui.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

namespace tessel_ui {
namespace {

ImRect to_imrect(const Rect& r) { return ImRect(r.min, r.max); }
Rect from_imrect(const ImRect& r) { return Rect(r.Min, r.Max); }

}  // namespace

Ui::Ui(Context& ctx) : ctx_(&ctx), window_(ImGui::GetCurrentWindow()), top_level_(true) {
    cursor_ = window_->DC.CursorPos;
    max_rect_ = Rect(cursor_, ImGui::GetContentRegionMaxAbs());
    clip_rect_ = from_imrect(window_->ClipRect);
    used_ = Rect(cursor_, cursor_);
    spacing_ = ImGui::GetStyle().ItemSpacing;
    id_seed_ = window_->IDStack.back();
}

Ui::Ui(const Ui& parent, Direction direction, CrossAlign align, const Rect& max_rect)
    : ctx_(parent.ctx_),
      window_(parent.window_),
      top_level_(false),
      direction_(direction),
      align_(align),
      max_rect_(max_rect),
      clip_rect_(parent.clip_rect_),
      spacing_(parent.spacing_),
      enabled_(parent.enabled_),
      opacity_(parent.opacity_) {
    cursor_ = direction == Direction::RightToLeft ? ImVec2(max_rect.max.x, max_rect.min.y) : max_rect.min;
    used_ = Rect(cursor_, cursor_);
    if (direction != Direction::TopDown && align != CrossAlign::Start) row_height_ = parent.style().interact_size.y;
}

Painter Ui::painter() const {
    Painter p(window_->DrawList, *ctx_, clip_rect_);
    return opacity_ < 1 ? p.with_opacity(opacity_) : p;
}

Painter Ui::foreground_painter() const {
    return Painter(ImGui::GetForegroundDrawList(), *ctx_, ctx_->screen_rect());
}

float Ui::available_width() const {
    const float x = top_level_ ? window_->DC.CursorPos.x : cursor_.x;
    if (direction_ == Direction::RightToLeft) return std::max(0.0f, x - max_rect_.min.x);
    return std::max(0.0f, max_rect_.max.x - x);
}

float Ui::available_height() const {
    const float y = top_level_ ? window_->DC.CursorPos.y : cursor_.y;
    return std::max(0.0f, max_rect_.max.y - y);
}

bool Ui::sizing_pass() const { return window_->HiddenFramesCannotSkipItems > 0; }

ImGuiID Ui::make_id(std::string_view text) const {
    return window_->GetID(text.data(), text.data() + text.size());
}

ImGuiID Ui::make_id(std::uint64_t index) const { return ImHashData(&index, sizeof index, window_->IDStack.back()); }

Rect Ui::next_rect(ImVec2 size) {
    size.x = std::max(0.0f, size.x);
    size.y = std::max(0.0f, size.y);
    Rect rect;
    if (top_level_) {
        cursor_ = window_->DC.CursorPos;
        rect = Rect::from_min_size(cursor_, size);
        ImGui::ItemSize(to_imrect(rect));
        // ImGui spaces items by its style; this ui may have its own spacing.
        window_->DC.CursorPos.y = rect.max.y + spacing_.y;
        window_->DC.CursorMaxPos.y = std::max(window_->DC.CursorMaxPos.y, rect.max.y);
        cursor_ = window_->DC.CursorPos;
    } else {
        switch (direction_) {
        case Direction::TopDown:
            rect = Rect::from_min_size(cursor_, size);
            cursor_.y += size.y + spacing_.y;
            break;
        case Direction::LeftToRight:
        case Direction::RightToLeft: {
            row_height_ = std::max(row_height_, size.y);
            float y = cursor_.y;
            if (align_ == CrossAlign::Centre) y += (row_height_ - size.y) / 2;
            else if (align_ == CrossAlign::End) y += row_height_ - size.y;
            const float x = direction_ == Direction::LeftToRight ? cursor_.x : cursor_.x - size.x;
            rect = Rect::from_min_size({x, y}, size);
            cursor_.x += direction_ == Direction::LeftToRight ? size.x + spacing_.x : -(size.x + spacing_.x);
            break;
        }
        }
    }
    used_ = any_item_ ? used_.union_with(rect) : rect;
    any_item_ = true;
    return rect;
}

Response Ui::allocate(ImVec2 size, Sense sense, std::string_view id) {
    const ImGuiID imgui_id = make_id(id);
    Response r = interact(next_rect(size), imgui_id, sense);
    ctx_->record(id, r);
    return r;
}

Response Ui::allocate(ImVec2 size, Sense sense, ImGuiID id) {
    const Rect rect = next_rect(size);
    if (id == 0) {
        const std::uint32_t n = auto_ids_++;
        id = ImHashData(&n, sizeof n, id_seed_);
    }
    return interact(rect, id, sense);
}

Response Ui::interact(const Rect& rect, std::string_view id, Sense sense) {
    Response r = interact(rect, make_id(id), sense);
    ctx_->record(id, r);
    return r;
}

Response Ui::interact(const Rect& rect, ImGuiID id, Sense sense) {
    ImGuiContext& g = *GImGui;
    const ImGuiIO& io = g.IO;
    Response r;
    r.ctx = ctx_;
    r.id = id;
    r.rect = rect;
    r.sense = sense;
    r.enabled = enabled_;
    const ImRect bb = to_imrect(rect);
    // Hover-only items (a track, a row background, a disabled widget) are never activated; they and
    // items that do not act on clicks (labels) are passed by the keyboard's arrows and Tab.
    const bool hover_only = !enabled_ || sense == Sense::Hover;
    const bool focusable = enabled_ && senses_click(sense);
    // ImGui 1.86's ItemAdd does not keep the active item alive; without this, an item held down
    // (a drag) loses its active state in the second frame of the hold.
    ImGui::KeepAliveID(id);
    // Registers hover and navigation; false when clipped away.
    r.visible = ImGui::ItemAdd(bb, id, nullptr, focusable ? ImGuiItemFlags_None : ImGuiItemFlags_NoNav);
    if (!r.visible) return r;
    if (hover_only) {
        // Nor do they keep the pointer from the clickable items drawn over them afterwards: they
        // may be hovered, but never own the hover.
        r.hovered = ImGui::ItemHoverable(bb, id);
        if (r.hovered && g.HoveredId == id) g.HoveredIdAllowOverlap = true;
        return r;
    }
    ImGuiButtonFlags flags = ImGuiButtonFlags_MouseButtonLeft;
    if (senses_click(sense)) flags |= ImGuiButtonFlags_MouseButtonRight | ImGuiButtonFlags_MouseButtonMiddle;
    bool hovered = false, held = false;
    const bool pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held, flags);
    // ImGui 1.86 activates with Space only; Enter on the focused item activates it as well.
    const bool enter = !pressed && g.NavActivateInputId == id && senses_click(sense);
    r.hovered = hovered;
    r.pressed = held;
    if (enter) r.activated = true;
    if (pressed) {
        // ButtonBehavior reports pointer clicks on release; a press without any release this frame
        // came from keyboard navigation (Space or Enter on the focused item).
        if (io.MouseReleased[0]) r.clicked = true;
        else if (io.MouseReleased[1]) r.secondary_clicked = true;
        else if (io.MouseReleased[2]) r.middle_clicked = true;
        else r.activated = true;
    }
    r.double_clicked = hovered && io.MouseDoubleClicked[0];
    if (senses_drag(sense)) {
        const bool dragging = held && g.ActiveId == id && g.ActiveIdMouseButton == 0 && ImGui::IsMouseDragging(0);
        if (dragging) {
            if (ctx_->dragged_item() != id) {
                r.drag_started = true;
                ctx_->set_dragged_item(id);
            }
            r.dragged = true;
            r.drag_delta = io.MouseDelta;
        } else if (ctx_->dragged_item() == id && !held) {
            r.drag_stopped = true;
            ctx_->set_dragged_item(0);
            r.clicked = false;  // the release ending a drag is not a click
        }
    }
    if (!senses_click(sense)) {
        r.clicked = r.activated = r.double_clicked = r.secondary_clicked = r.middle_clicked = false;
    }
    r.has_focus = g.NavId == id && g.NavWindow == window_;
    return r;
}

void Ui::add_space(float amount) {
    if (direction_ == Direction::TopDown) {
        if (top_level_) {
            window_->DC.CursorPos.y += amount;
            cursor_ = window_->DC.CursorPos;
        } else {
            cursor_.y += amount;
        }
    } else {
        cursor_.x += direction_ == Direction::LeftToRight ? amount : -amount;
    }
}

void Ui::advance(ImVec2 size) { next_rect(size); }

void Ui::request_focus(const Response& response) {
    if (response.id == 0) return;
    ImGuiContext& g = *GImGui;
    ImGui::SetFocusID(response.id, window_);
    // ImGui ignores Space and Enter while its navigation is dormant (after pointer use); an item
    // given the focus takes them.
    g.NavDisableHighlight = false;
    // A window that just appeared (a popup) puts the focus on its first item at the end of the
    // frame; the item asked for takes that place instead.
    if ((g.NavInitRequest || g.NavInitResultId != 0) && g.NavWindow == window_->RootWindowForNav) {
        g.NavInitRequest = false;
        g.NavInitResultId = response.id;
        g.NavInitResultRectRel = ImRect(response.rect.min - window_->Pos, response.rect.max - window_->Pos);
    }
}

Ui Ui::nested_ui(Direction direction, CrossAlign align) {
    if (top_level_) cursor_ = window_->DC.CursorPos;
    Rect region = max_rect_;
    if (direction_ == Direction::TopDown) region.min = cursor_;
    else if (direction_ == Direction::LeftToRight) region.min = cursor_;
    else region = Rect({max_rect_.min.x, cursor_.y}, {cursor_.x, max_rect_.max.y});
    Ui inner(*this, direction, align, region);
    const std::uint32_t n = nested_count_++;
    inner.id_seed_ = ImHashData(&n, sizeof n, id_seed_ ^ 0x9e3779b9u);
    return inner;
}

void Ui::finish_nested(const Ui& inner) {
    const ImVec2 start = inner.max_rect_.min;
    Rect extent = inner.any_item_ ? inner.used_ : Rect(start, start);
    if (inner.direction_ != Direction::TopDown)
        extent = extent.union_with(Rect(ImVec2(extent.min.x, start.y), ImVec2(extent.max.x, start.y + inner.row_height_)));
    ImVec2 size;
    if (inner.direction_ == Direction::RightToLeft)
        size = ImVec2(inner.max_rect_.max.x - std::min(extent.min.x, inner.max_rect_.max.x), extent.max.y - start.y);
    else
        size = ImVec2(extent.max.x - start.x, extent.max.y - start.y);
    next_rect(size);
}

Ui Ui::child_ui(const Rect& rect) const { return child_ui(rect, ImHashData(&rect, sizeof rect, id_seed_)); }

Ui Ui::child_ui(const Rect& rect, ImGuiID seed) const {
    Ui inner(*this, Direction::TopDown, CrossAlign::Start, rect);
    inner.clip_rect_ = clip_rect_.intersect(rect);
    inner.id_seed_ = seed;
    return inner;
}

void Ui::push_clip(const Rect& rect) const { ImGui::PushClipRect(rect.min, rect.max, true); }

void Ui::pop_clip() const { ImGui::PopClipRect(); }

}  // namespace tessel_ui
