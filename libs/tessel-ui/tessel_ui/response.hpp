// The interaction result of one widget in one frame.
#pragma once

#include <tessel_ui/rect.hpp>

#include <imgui.h>

#include <cstdint>

namespace tessel_ui {

class Context;

// What a widget reacts to.
enum class Sense : std::uint8_t {
    Hover = 0,         // only hovering
    Click = 1,         // clicks (any pointer button) and keyboard activation
    Drag = 2,          // dragging
    ClickAndDrag = 3,
};

constexpr bool senses_click(Sense s) { return s == Sense::Click || s == Sense::ClickAndDrag; }
constexpr bool senses_drag(Sense s) { return s == Sense::Drag || s == Sense::ClickAndDrag; }

struct Response {
    Context* ctx = nullptr;
    ImGuiID id = 0;
    Rect rect;
    Sense sense = Sense::Hover;
    bool enabled = true;
    bool visible = true;             // inside the clip rectangle

    bool hovered = false;            // the pointer is over it (or keyboard focus lights it)
    bool pressed = false;            // a pointer button is held down on it
    bool clicked = false;            // primary pointer click (press and release on it)
    bool activated = false;          // activated from the keyboard while focused
    bool double_clicked = false;
    bool secondary_clicked = false;
    bool middle_clicked = false;
    bool drag_started = false;
    bool dragged = false;
    bool drag_stopped = false;
    ImVec2 drag_delta{0, 0};         // pointer movement this frame while dragged
    bool has_focus = false;          // holds the keyboard focus
    bool changed = false;            // the widget changed the caller's value

    // A primary click or a keyboard activation: what buttons act on.
    bool clicked_or_activated() const { return clicked || activated; }
    void mark_changed() { changed = true; }
};

}  // namespace tessel_ui
