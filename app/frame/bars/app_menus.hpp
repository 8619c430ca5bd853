// The connection menus over the application's state, for the bars whose chips open them: the menu
// of one saved connection and the switch-connection menu. Their actions join the application's queue.
#pragma once

#include <tessel_ui/ui.hpp>

#include <string_view>

namespace halvex::frame {

class App;

// The owning plug-in's entries for the connection, then "Move to site"; captioned `caption`.
void connection_menu(App& app, tessel_ui::Ui& menu, std::string_view id, std::string_view caption);
// Every saved connection, then "New connection…".
void switch_connection_menu(App& app, tessel_ui::Ui& menu);

}  // namespace halvex::frame
