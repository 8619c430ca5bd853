// The top bar of the window, over the application's state; its gestures are queued as actions.
#include "frame/app.hpp"
#include "frame/bars/breadcrumb.hpp"
#include "frame/slots.hpp"
#include "frame/bars/top_bar_view.hpp"

#include "model/lookups.hpp"

namespace halvex::frame {

void top_bar(const App& app, const std::function<PluginCtx()>& plugin_ctx, std::vector<AppAction>& out,
             tessel_ui::Ui& ui, float content_width) {
    const std::vector<Crumb> crumbs = breadcrumb(app.registry(), app.strip(), app.project().file_name());
    TopBarInputs in;
    in.active = model::active_connection(app.registry(), app.strip());
    in.breadcrumb = crumbs;
    if (app.recording()) in.recording = app.recording()->second;
    in.now_ms = app.mono_ms();
    in.dark = app.dark();
    in.width = content_width;
    show_top_bar(ui, in, bar_menus(app, plugin_ctx, out), out);
}

}  // namespace halvex::frame
