/*
 * Hosts a caller's menu body in the shared popup frame below its anchor, setting the spacing
 * before the body runs because it affects only entries laid out afterwards.
 */
#include "frame/bars/bar_menus.hpp"

#include "frame/menus.hpp"

#include <tessel_ui/popup.hpp>

namespace halvex::frame {

void bar_menu(tessel_ui::Ui& ui, const tessel_ui::Response& anchor, const tessel_ui::popup::Body& body,
              tessel_ui::Anchor align) {
    tessel_ui::popup::menu_below(
        ui, anchor, tessel_ui::popup::menu_gap, tessel_ui::popup::frame(ui.colours()),
        [&](tessel_ui::Ui& menu) {
            menu.set_spacing({menu.spacing().x, 0});  // entries stacked without gaps
            body(menu);
        },
        align);
}

}  // namespace halvex::frame
