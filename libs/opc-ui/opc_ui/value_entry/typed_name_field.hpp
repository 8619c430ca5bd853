// The live plant's question shared by every dialog that changes something on one: the tinted box
// that names the connection and the field for the name typed back. The name must match the
// expected one byte for byte once blanks around it are trimmed; Enter in the field with a
// matching name counts as the dialog's button.
#pragma once

#include <opc_ui/dialogs/server_cell.hpp>

#include <tessel_ui/ui.hpp>

#include <string>
#include <string_view>

namespace opc_ui::value_entry {

struct TypedNameAnswer {
    bool matches = false;
    bool entered = false;  // Enter left the field this frame while the name matched
};

// One frame of the field over `typed`. While `take_focus` is set the field asks for the keyboard;
// it is cleared once the field holds it. `was_focused` carries whether the field held the keyboard
// last frame, since Enter takes it from the field in the frame it is pressed.
TypedNameAnswer typed_name_field(tessel_ui::Ui& ui, const dialogs::ConnectionBadge& badge, std::string_view expected,
                                 std::string& typed, bool& take_focus, bool& was_focused);

}  // namespace opc_ui::value_entry
