/*
 * Takes the registry, connections and sites out of the App and passes them to the same-named
 * overloads with longer parameter lists, so that the bars need only the App.
 */
#include "frame/bars/app_menus.hpp"

#include "frame/app.hpp"
#include "frame/menus.hpp"

namespace halvex::frame {

void connection_menu(const App& app, PluginCtx& ctx, std::vector<AppAction>& out, tessel_ui::Ui& menu,
                     std::string_view id, std::string_view caption) {
    connection_menu(menu, app.registry(), ctx, app.project().sites, id, caption, out);
}

void switch_connection_menu(const App& app, std::vector<AppAction>& out, tessel_ui::Ui& menu) {
    switch_connection_menu(menu, app.registry().connections(), app.project().sites, out);
}

}  // namespace halvex::frame
