// The side panel's slot in the window's frame: the section `App::side` chooses, drawn from the
// application's state; the explorer's search text and browse target are the panel's to write, the
// sections' actions join the application's queue.
#include "frame/side/side_panel.hpp"

#include "app_dirs.hpp"
#include "frame/app.hpp"
#include "frame/slots.hpp"

namespace halvex::frame {

void side_content(ExplorerState& explorer, const App& app, PluginCtx& ctx, std::vector<AppAction>& out,
                  tessel_ui::Ui& ui) {
    SideInput in;
    in.registry = &app.registry();
    in.ctx = &ctx;
    in.project = &app.project();
    in.active = app.strip().active() ? &app.strip().active()->key : nullptr;
    in.explorer_query = &explorer.query;
    in.reveal_target = &explorer.reveal_target;
    in.expanded = [&explorer](std::string_view node) { return explorer.expanded.contains(node); };
    in.recording = app.recording();
    in.now_ms = app.mono_ms();
    if (auto home = home_folder()) in.home = std::filesystem::path(*home);
    in.data_dir = data_dir();
    side_content(ui, app.side().section(), in, out);
}

}  // namespace halvex::frame
