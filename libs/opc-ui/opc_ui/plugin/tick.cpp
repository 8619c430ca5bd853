// The plug-in's turn at the start of every frame: it catches up with the application (the window's
// wake-up, the secret store, the project's sites, every explorer connection), runs the frame
// update and hands its requests to the application.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/frame/project_tags.hpp>
#include <opc_ui/proto/view_tab.hpp>
#include <opc_ui/simulator/bench_connection.hpp>

#include <tessel_ui/context.hpp>

#include <algorithm>

namespace opc_ui {

void OpcPlugin::tick(halvex::PluginCtx& ctx, tessel_ui::Context& toolkit) {
    if (ctx.active_tab) items::apply_tab_pane(pages_.items, *ctx.active_tab);
    // The first frame's handle stays: the engine and the workers wake the window through it.
    wake_.fill(toolkit.repaint_handle());
    if (!file_chooser_ && ctx.file_chooser) file_chooser_ = *ctx.file_chooser;
    if (!path_prompts_) path_prompts_ = ctx.path_prompts;
    (void)live_.secrets->store().set(&ctx.secrets);
    // The sites, the explorer's connections and the recording copy only what changed: most frames
    // copy nothing.
    flows_.sites.follow(ctx.sites);
    auto& ids = live_.store.connection_ids;
    if (!std::equal(ctx.connection_ids.begin(), ctx.connection_ids.end(), ids.begin(), ids.end()))
        ids.assign(ctx.connection_ids.begin(), ctx.connection_ids.end());
    flows_.tool_actions.follow_recording(ctx.recording);
    frame::keep_project_tags(live_, ctx.tags, toolkit.time());
    std::optional<ViewKey> active;
    if (ctx.active_tab)
        active = proto::parse_own_view_key(*ctx.active_tab, [this](std::string_view id) { return flows_.connections.lists(id); });
    update_frame(toolkit, active);
    flush_requests(ctx);
}

}  // namespace opc_ui
