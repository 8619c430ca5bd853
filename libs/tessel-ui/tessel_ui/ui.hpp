// A handle for the region being drawn: the current ImGui window (or a part of it), its available
// rectangle, where the next item goes and in which direction items follow each other. Widgets take a
// Ui&, allocate their rectangle through it and get the frame's Response back.
#pragma once

#include <tessel_ui/context.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/rect.hpp>
#include <tessel_ui/response.hpp>

#include <cstdint>
#include <string_view>

struct ImGuiWindow;

namespace tessel_ui {

enum class Direction : std::uint8_t { TopDown, LeftToRight, RightToLeft };

// Where an item sits across a row (vertically in a left-to-right or right-to-left row).
enum class CrossAlign : std::uint8_t { Start, Centre, End };

class Ui {
public:
    // The ui of the current ImGui window, top-down from its cursor, filling its content region.
    explicit Ui(Context& ctx);

    Context& ctx() const { return *ctx_; }
    Fonts& fonts() const { return ctx_->fonts(); }
    const theme::Colours& colours() const { return ctx_->colours(); }
    const theme::Style& style() const { return ctx_->style(); }
    ImGuiWindow* window() const { return window_; }

    // The region's draw list, clipped to the ui's clip rectangle, at the ui's opacity.
    Painter painter() const;
    // A painter over the whole screen on top of every window (toasts, tips).
    Painter foreground_painter() const;

    Rect max_rect() const { return max_rect_; }
    Rect clip_rect() const { return clip_rect_; }
    // The rectangle covered by the items allocated so far.
    Rect min_rect() const { return used_; }
    ImVec2 cursor() const { return cursor_; }
    float available_width() const;
    float available_height() const;
    ImVec2 available_size() const { return {available_width(), available_height()}; }
    Direction direction() const { return direction_; }
    ImVec2 spacing() const { return spacing_; }
    void set_spacing(ImVec2 spacing) { spacing_ = spacing; }
    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled) { enabled_ = enabled; }
    float opacity() const { return opacity_; }
    void set_opacity(float opacity) { opacity_ = opacity; }
    bool is_rect_visible(const Rect& rect) const { return clip_rect_.overlaps(rect); }

    // The toolkit's sizing pass: an auto-sized window (a popup, a menu) measures its content
    // unseen in its first frame. Rows that fill the available width report their minimum then.
    bool sizing_pass() const;

    // An id from the ui's id stack (ImGui's PushID scopes apply).
    ImGuiID make_id(std::string_view text) const;
    ImGuiID make_id(std::uint64_t index) const;

    // Allocates the next `size` in the ui's direction and returns its interaction. The text form
    // records the item under that id for tests; without an id, one is made from the item's order.
    Response allocate(ImVec2 size, Sense sense, std::string_view id);
    Response allocate(ImVec2 size, Sense sense, ImGuiID id = 0);
    // Interaction with a rectangle of the caller's choice; the layout does not move.
    Response interact(const Rect& rect, ImGuiID id, Sense sense);
    Response interact(const Rect& rect, std::string_view id, Sense sense);
    // Moves the cursor on by `amount` in the ui's direction.
    void add_space(float amount);
    // Advances past a rectangle drawn by other means (counts for the layout and scroll extent).
    void advance(ImVec2 size);

    // Gives keyboard focus to the item (as moving the pointer onto a menu row does).
    void request_focus(const Response& response);

    // Nested regions. `horizontal` lays items left to right on one row, `right_to_left` from the
    // right edge leftwards, `vertical` top-down; each then takes its extent in this ui. `child`
    // draws into a rectangle of the caller's choice, clipped to it, and takes no space here.
    template <class Body>
    Ui horizontal(Body&& body, CrossAlign align = CrossAlign::Centre) {
        return nest(Direction::LeftToRight, align, body);
    }
    template <class Body>
    Ui right_to_left(Body&& body, CrossAlign align = CrossAlign::Centre) {
        return nest(Direction::RightToLeft, align, body);
    }
    template <class Body>
    Ui vertical(Body&& body) {
        return nest(Direction::TopDown, CrossAlign::Start, body);
    }
    template <class Body>
    void child(const Rect& rect, Body&& body) {
        draw_child(child_ui(rect), body);
    }
    // The same, its automatic ids seeded from `id` instead of the rectangle: they stay the same when
    // the rectangle moves or changes size.
    template <class Body>
    void child(const Rect& rect, ImGuiID id, Body&& body) {
        draw_child(child_ui(rect, id), body);
    }

private:
    Ui(const Ui& parent, Direction direction, CrossAlign align, const Rect& max_rect);
    template <class Body>
    Ui nest(Direction direction, CrossAlign align, Body& body) {
        Ui inner = nested_ui(direction, align);
        body(inner);
        finish_nested(inner);
        return inner;
    }
    Ui nested_ui(Direction direction, CrossAlign align);
    Ui child_ui(const Rect& rect) const;
    Ui child_ui(const Rect& rect, ImGuiID seed) const;
    template <class Body>
    void draw_child(Ui inner, Body& body) const {
        push_clip(inner.clip_rect_);
        body(inner);
        pop_clip();
    }
    void finish_nested(const Ui& inner);
    Rect next_rect(ImVec2 size);
    void push_clip(const Rect& rect) const;
    void pop_clip() const;

    Context* ctx_;
    ImGuiWindow* window_;
    bool top_level_;        // follows ImGui's window cursor (ItemSize per item)
    Direction direction_ = Direction::TopDown;
    CrossAlign align_ = CrossAlign::Start;
    Rect max_rect_;
    Rect clip_rect_;
    ImVec2 cursor_{0, 0};
    Rect used_;
    bool any_item_ = false;
    float row_height_ = 0;  // rows: the cross size items are aligned in
    ImVec2 spacing_{0, 0};
    bool enabled_ = true;
    float opacity_ = 1;
    ImGuiID id_seed_ = 0;
    std::uint32_t auto_ids_ = 0;
    std::uint32_t nested_count_ = 0;
};

}  // namespace tessel_ui
