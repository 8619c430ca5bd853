// What a live plant's question keeps between frames: the name typed back so far, and the field's
// keyboard focus, which it takes once when the question opens and which Enter takes from it.
#pragma once

#include <string>

namespace opc_ui::operations {

struct TypedName {
    std::string typed{};
    bool take_focus = true;    // until the field has held the keyboard once
    bool was_focused = false;  // the field held the keyboard in the last frame
    friend bool operator==(const TypedName&, const TypedName&) = default;
};

}  // namespace opc_ui::operations
