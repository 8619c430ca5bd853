// The connection menus that the window's bars open from their connection segments (the top bar's
// chip, the status bar's identity and connection count), and the popup that hosts them.
#pragma once

#include "frame/bars/app_menus.hpp"

#include <halvex/plugin_ctx.hpp>

#include <tessel_ui/popup.hpp>
#include <tessel_ui/response.hpp>
#include <tessel_ui/ui.hpp>

#include <functional>
#include <string_view>

namespace halvex::frame {

struct BarMenus {
    // The active connection's menu: the connection's id and its name as the caption.
    std::function<void(tessel_ui::Ui& menu, std::string_view id, std::string_view name)> connection;
    // The switch-connection menu.
    std::function<void(tessel_ui::Ui& menu)> switch_connection;
};

// The menus over the application's state; their choices join `out`.
inline BarMenus bar_menus(const App& app, const std::function<PluginCtx()>& plugin_ctx, std::vector<AppAction>& out) {
    return {[&app, &plugin_ctx, &out](tessel_ui::Ui& menu, std::string_view id, std::string_view name) {
                PluginCtx ctx = plugin_ctx();
                connection_menu(app, ctx, out, menu, id, name);
            },
            [&app, &out](tessel_ui::Ui& menu) { switch_connection_menu(app, out, menu); }};
}

// A menu in the shell's menu frame 4 points below `anchor`, its entries stacked without gaps, opened
// and closed by a click on it. Like every menu of the shell it closes when an entry is chosen
// (`chosen`), on Escape or on a click outside; a click on a separator, a disabled entry or the
// padding leaves it open.
void bar_menu(tessel_ui::Ui& ui, const tessel_ui::Response& anchor, const tessel_ui::popup::Body& body,
              tessel_ui::Anchor align = tessel_ui::Anchor::Start);

}  // namespace halvex::frame
