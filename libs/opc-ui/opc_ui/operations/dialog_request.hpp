// What a write dialog's or a call dialog's request keeps between frames: where it stands, and the
// name typed back to a live plant's question.
//
// The dialog asks (Requested), the operation pass sends it (Sent) and ends it (Finished); the
// dialog decides what follows. The question keeps the name typed back so far, and the field's
// keyboard focus, which it takes once when the question opens and which Enter takes from it.
#pragma once

#include <cstdint>
#include <string>

namespace opc_ui::operations {

enum class WritePhase : std::uint8_t { Editing = 0, Requested = 1, Sent = 2, Finished = 3 };

struct TypedName {
    std::string typed{};
    bool take_focus = true;    // until the field has held the keyboard once
    bool was_focused = false;  // the field held the keyboard in the last frame
    friend bool operator==(const TypedName&, const TypedName&) = default;
};

}  // namespace opc_ui::operations
