#include "frame/bar_menus.hpp"

#include "frame/menus.hpp"

#include <imgui.h>

namespace halvex::frame {

void bar_menu(tessel_ui::Ui& ui, const tessel_ui::Response& anchor, const tessel_ui::popup::Body& body,
              tessel_ui::Anchor align) {
    tessel_ui::popup::menu_below(
        ui, anchor, menu_gap, popup_frame(ui.colours()),
        [&](tessel_ui::Ui& menu) {
            menu.set_spacing({menu.spacing().x, 0});  // entries stacked without gaps
            body(menu);
            // The entries act on their own (a plug-in's entries through its own state): the menu
            // closes once the click that chose one is over.
            if (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) && ImGui::IsMouseReleased(ImGuiMouseButton_Left))
                tessel_ui::popup::close_current();
        },
        align);
}

}  // namespace halvex::frame
