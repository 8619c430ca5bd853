#include "frame/bars/app_menus.hpp"

#include "frame/app.hpp"
#include "frame/menus.hpp"

namespace halvex::frame {

void connection_menu(App& app, tessel_ui::Ui& menu, std::string_view id, std::string_view caption) {
    PluginCtx ctx = app.shell_ctx();
    connection_menu(menu, app.registry, ctx, app.project.sites, id, caption, app.actions);
}

void switch_connection_menu(App& app, tessel_ui::Ui& menu) {
    switch_connection_menu(menu, app.registry.connections(), app.project.sites, app.actions);
}

}  // namespace halvex::frame
