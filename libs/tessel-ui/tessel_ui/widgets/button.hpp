// The button: an optional icon, a label and an optional shortcut key cap in a rounded rectangle, in
// four kinds (default, primary, quiet, danger) and two sizes (28 and 24 points high).
#pragma once

#include <tessel_ui/response.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessel_ui::widgets {

enum class ButtonKind : std::uint8_t { Default = 0, Primary = 1, Quiet = 2, Danger = 3 };

struct ButtonSpec {
    std::optional<std::string_view> icon{};    // one glyph of "icons", before the label
    std::optional<std::string_view> shortcut{};  // drawn as a key cap after the label
    std::string_view label{};
    float icon_size = 14;
    ButtonKind kind = ButtonKind::Default;
    bool small = false;      // 24 points high instead of 28
    bool enabled = true;     // reacts to the pointer and the keyboard
    bool active = false;     // drawn hovered without the pointer (a switched-on or current button)
    bool icon_only = false;  // the label is not drawn; it becomes the tooltip
};

struct ButtonLayout {
    GalleyRef label;     // null: no label drawn (empty, or icon_only)
    GalleyRef shortcut;  // null: no shortcut, or icon_only
    float width = 0;
    float height = 0;
    float padding = 0;   // at each side
};

// Measures without drawing (views that lay rows of buttons out themselves use it).
ButtonLayout button_layout(Ui& ui, const ButtonSpec& spec);
// The width of the layout, for right-aligning buttons.
float button_width(Ui& ui, const ButtonSpec& spec);
// Allocates, paints and returns the interaction (callers test `clicked`). The id comes from the
// label (the icon when the label is empty): buttons with equal labels in one id scope need an id
// pushed by the caller.
Response button(Ui& ui, const ButtonSpec& spec);

}  // namespace tessel_ui::widgets
