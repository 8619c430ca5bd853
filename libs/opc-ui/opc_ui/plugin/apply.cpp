// The dispatcher: the queue is taken whole, so that what an action queues (a reveal after a
// duplicate, say) waits for the next call, and every action is performed by its family. No action
// stops the loop: a failure is a notice and the next action goes on. The contract's ways in for
// commands and the connection dialog queue their actions, then perform them and hand the shell what
// they asked for, within the same call.
#include <opc_ui/plugin/plugin.hpp>

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/simulator/bench_connection.hpp>

#include <algorithm>

namespace opc_ui::plugin {

void Flows::apply(std::vector<action::UiAction>& queue) {
    std::vector<action::UiAction> taken = std::exchange(queue, {});
    for (action::UiAction& action : taken) {
        switch (action::family_of(action)) {
        case action::ActionFamily::Connection: connections.act(action); break;
        case action::ActionFamily::View: view_actions.act(action); break;
        case action::ActionFamily::Tool: tool_actions.act(action); break;
        case action::ActionFamily::Subscription: subscriptions.act(action); break;
        case action::ActionFamily::WatchList: watch_lists.act(action); break;
        }
    }
}

// A decoder tab is the shell's own page and is never asked for; a recording's tab starts reading
// its folder first, so that the page finds the read under way.
void flush_requests(halvex::PluginCtx& ctx, PageState& pages, FrameShared& frame) {
    for (state::ViewKey& key : std::exchange(pages.views.tab_requests, {})) {
        if (key.as<state::ViewKey::Decoder>()) continue;
        if (const auto* recording = key.as<state::ViewKey::Recording>())
            recordings::load(pages.recording_loads, recording->name);
        halvex::open_tab(ctx.requests, proto::tab_key(key));
    }
    for (std::string& id : std::exchange(frame.reveals, {}))
        ctx.requests.push_back(halvex::request::RevealConnection{std::move(id)});
    for (auto& request : std::exchange(frame.requests, {})) ctx.requests.push_back(std::move(request));
}

void OpcPlugin::run_command(halvex::PluginCtx& ctx, std::string_view command) {
    if (command == "sim") {
        const std::string bench(simulator::bench_connection_id);
        const live::ConnSnapshot* row = snapshot_.snapshot.connection(bench);
        if (!row || row->state_tone != live::StateTone::Connected) {
            frame_.actions.push_back(action::Connect{bench});
            flows_.apply(frame_.actions);
        }
        frame_.actions.push_back(action::OpenView{state::ViewKey::Simulator{bench}});
    } else if (command == "discover") {
        connection_dialog::NewConn dialog = connection_dialog::NewConn::open_new(std::nullopt);
        dialog.section = connection_dialog::opening_section(action::DialogSection::Discovery);
        frame_.dialog = std::move(dialog);
    } else if (command == "certs") {
        // Certificates live in the application's Certificates section, which draws this side's
        // part with the other protocols'; a tab of our own would show nothing.
        frame_.requests.push_back(halvex::request::ShowSide{false, halvex::SideSection::Certificates});
    } else if (auto action = action::command_action(command)) {
        frame_.actions.push_back(std::move(*action));
    }
    flows_.apply(frame_.actions);
    flush_requests(ctx, pages_, frame_);
}

void OpcPlugin::open_connection(halvex::PluginCtx& ctx, std::optional<std::string_view> id) {
    if (id) frame_.actions.push_back(action::EditConnection{std::string(*id), action::DialogSection::AsOpened});
    else frame_.actions.push_back(action::NewConnection{});
    flows_.apply(frame_.actions);
    flush_requests(ctx, pages_, frame_);
}

void OpcPlugin::open_in_site(halvex::PluginCtx& ctx, std::string_view site) {
    frame_.actions.push_back(action::NewConnection{flows_.sites.name_of(ctx, site)});
    flows_.apply(frame_.actions);
    flush_requests(ctx, pages_, frame_);
}


}  // namespace opc_ui::plugin
