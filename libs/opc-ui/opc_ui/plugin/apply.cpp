// The dispatcher: the queue is taken whole, so that what an action queues (a reveal after a
// duplicate, say) waits for the next call, and every action is performed by its family. No action
// stops the loop: a failure is a notice and the next action goes on.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/proto/view_tab.hpp>

namespace opc_ui {

void OpcPlugin::apply() {
    std::vector<UiAction> taken = std::exchange(frame_.actions, {});
    for (UiAction& action : taken) {
        switch (family_of(action)) {
        case ActionFamily::Connection: flows_.connections.act(action); break;
        case ActionFamily::View: flows_.view_actions.act(action); break;
        case ActionFamily::Tool: flows_.tool_actions.act(action); break;
        case ActionFamily::Subscription: flows_.subscriptions.act(action); break;
        case ActionFamily::WatchList: flows_.watch_lists.act(action); break;
        }
    }
}

// A decoder tab is the shell's own page and is never asked for; a recording's tab starts reading
// its folder first, so that the page finds the read under way.
void OpcPlugin::flush_requests(halvex::PluginCtx& ctx) {
    for (ViewKey& key : std::exchange(pages_.views.tab_requests, {})) {
        if (key.as<ViewKey::Decoder>()) continue;
        if (const auto* recording = key.as<ViewKey::Recording>())
            recordings::load(pages_.recording_loads, recording->name);
        halvex::open_tab(ctx.requests, proto::view_key(key));
    }
    for (std::string& id : std::exchange(frame_.reveals, {}))
        ctx.requests.push_back(halvex::request::RevealConnection{std::move(id)});
    for (auto& request : std::exchange(frame_.requests, {})) ctx.requests.push_back(std::move(request));
}

}  // namespace opc_ui
