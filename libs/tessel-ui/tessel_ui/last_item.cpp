#include <tessel_ui/last_item.hpp>

#include <imgui.h>

namespace tessel_ui {

bool last_item_deactivated() { return ImGui::IsItemDeactivated(); }

void let_later_items_overlap() { ImGui::SetItemAllowOverlap(); }

}  // namespace tessel_ui
