#include <tessel_ui/focus.hpp>

#include <imgui.h>

namespace tessel_ui {

bool text_field_holds_keyboard() { return ImGui::GetIO().WantTextInput; }

bool last_item_edit_ended() { return ImGui::IsItemDeactivated(); }

void focus_last_item() { ImGui::SetKeyboardFocusHere(-1); }

}  // namespace tessel_ui
