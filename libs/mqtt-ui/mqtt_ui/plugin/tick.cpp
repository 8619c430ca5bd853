// The plug-in's per-frame update: it follows the window (its repaint handle), the frame's time, the
// project's maps folder, tells the engine which connections are on screen, keeps the
// window ticking while anything is connected, connects the simulator's connection once its broker
// listens, starts the secrets worker, takes the workers' answers and runs the recordings step.
// Nothing here waits: channels are polled and the engine's state is read only for a copy.
#include <mqtt_ui/plugin/plugin.hpp>

#include <mqtt_ui/proto/connection_states.hpp>

#include <mqtt_ui/dialogs/host.hpp>

#include <tessel_ui/context.hpp>

#include <algorithm>
#include <utility>

namespace mqtt_ui::plugin {

void MqttPlugin::tick(halvex::PluginCtx& ctx, tessel_ui::Context& toolkit) {
    window_.repaint->set(toolkit.repaint_handle());  // the first frame's; later calls change nothing
    exports_.follow(ctx);
    maps_.follow_project(ctx.project_dir);
    link_.sessions.follow_wake_filter(link_.engine ? link_.engine->shared().get() : nullptr, dialogs_->dialog.has_value());
    window_.now_ms = std::int64_t(ctx.now_ms);
    connections_.repaint_while_connected(ctx.now_ms, toolkit);
    simulator_.step(ctx);
    secrets_.step(ctx);
    recordings_.step(ctx, toolkit);
    exports_.step(ctx);
    window_.toasts.show_kept(ctx);
}

}  // namespace mqtt_ui::plugin
