// The status bar of the window: the segments of the registry's state, laid out by the widget
// library's status bar engine, with the clicks queued as actions.
#include "frame/app.hpp"
#include "frame/slots.hpp"
#include "frame/bars/status_segments.hpp"
#include "frame/bars/status_view.hpp"

namespace halvex::frame {

void status_bar(const App& app, const std::function<PluginCtx()>& plugin_ctx, std::vector<AppAction>& out,
                tessel_ui::Ui& ui) {
    const StatusBarModel model = status_bar_model(app.registry(), app.strip(), app.project().file_name(), app.dark());
    show_status_bar(ui, model, bar_menus(app, plugin_ctx, out), out);
}

}  // namespace halvex::frame
