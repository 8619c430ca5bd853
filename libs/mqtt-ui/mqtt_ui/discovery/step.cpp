// One frame of the broker discovery dialog. See step.hpp.
#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/discovery/step.hpp>

#include <mqtt_ui/discovery/view.hpp>
#include <mqtt_ui/plugin/ids.hpp>

#include <chrono>

namespace mqtt_ui::discovery {

bool show_discovery(tessel_ui::Context& ui, DiscoverDialog& dialog, dialogs::HostEnv& env, dialogs::DialogHost& host) {
    if (drain(dialog.search, dialog.simulator_probe)) ui.request_repaint();
    if (!dialog.search.done()) ui.request_repaint_after(std::chrono::milliseconds(100));
    DiscoverFrame frame = show_discover(ui, dialog, env.store.profiles);
    if (frame.search_again && dialog.search.done()) dialog.search = start_search(dialog.simulator_probe, dialog.mdns);
    if (auto* open = std::get_if<OpenSaved>(&frame.choice)) {
        env.ctx.request(halvex::request::RevealConnection{open->id});
        env.ctx.request(halvex::OpenTab{proto::tab_key(plugin::WorkspaceTab::Session, open->id)});
    } else if (auto* made = std::get_if<NewFromBroker>(&frame.choice)) {
        const std::string site = !env.ctx.sites.empty() ? env.ctx.sites.front().id : std::string("bench");
        host.dialog = connection_dialog::ConnectionDialog{discovery::form_for(made->broker, site)};
    }
    return frame.close;
}

}  // namespace mqtt_ui::discovery
