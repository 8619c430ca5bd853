// The connection menus over the application's state, for the bars whose chips open them: the menu
// of one saved connection and the switch-connection menu. Their actions join the frame's queue.
#pragma once

#include <tessel_ui/ui.hpp>

#include <string_view>
#include <vector>

namespace halvex {
struct AppAction;
struct PluginCtx;
}

namespace halvex::frame {

class App;

// The owning plug-in's entries for the connection, then "Move to site"; captioned `caption`. The
// plug-in draws its entries with `ctx`; the choice goes to `out`.
void connection_menu(const App& app, PluginCtx& ctx, std::vector<AppAction>& out, tessel_ui::Ui& menu,
                     std::string_view id, std::string_view caption);
// Every saved connection, then "New connection…".
void switch_connection_menu(const App& app, std::vector<AppAction>& out, tessel_ui::Ui& menu);

}  // namespace halvex::frame
