// Running the MQTT plug-in's commands, and deleting a connection with its saved secrets. A command
// that opens a dialog or a page is the queued action the views use, carried out at once.
#include <mqtt_ui/plugin/plugin.hpp>

#include <mqtt_ui/plugin/commands.hpp>
#include <mqtt_ui/proto/connection_states.hpp>
#include <mqtt_ui/dialogs/host.hpp>
#include <mqtt_ui/plugin/ids.hpp>

#include <hvx_core/overloaded.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::plugin {
namespace {

namespace icons = tessel_ui::icons;
using mqtt_engine::EngineCommand;

// Falls back to the id itself, so a notice still has something to show when no profile carries
// that id.
std::string name_or_id(const std::vector<Profile>& profiles, const std::string& id) {
    const auto p = std::find_if(profiles.begin(), profiles.end(), [&](const Profile& x) { return x.id == id; });
    return p == profiles.end() ? id : p->name;
}

// Wraps the action in a list of one, so a command takes the same path through apply as a batch of
// actions from a view.
void apply_one(MqttPlugin& plugin, halvex::PluginCtx& ctx, MqttAction action) {
    std::vector<MqttAction> actions;
    actions.push_back(std::move(action));
    plugin.apply(ctx, actions);
}

}  // namespace

// The visitor has one lambda for each alternative of Command and no catch-all, so a new command
// type does not compile until it is given a branch here.
void MqttPlugin::run_parsed(halvex::PluginCtx& ctx, const commands::Command& command) {
    std::visit(hvx_core::overloaded{
                   [&](const commands::OpenMap& c) { apply_one(*this, ctx, action::OpenMap{c.name}); },
                   [&](const commands::StartSimulator&) { simulator_.start(ctx); },
                   [&](const commands::OpenTab& c) { apply_one(*this, ctx, action::Open{focus_for(c.tab, c.focus), c.id, c.tab}); },
                   [&](const commands::Edit& c) {
                       // An id with no saved profile is dropped without a notice, so a stale link
                       // to a deleted connection opens nothing.
                       if (std::any_of(store_.profiles.begin(), store_.profiles.end(), [&](const Profile& p) { return p.id == c.id; }))
                           open_connection(ctx, c.id);
                   },
                   [&](const commands::Delete& c) { delete_connection(ctx, c.id); },
                   [&](const commands::Record& c) { ctx.request(halvex::request::ToggleRecording{c.id}); },
                   [&](const commands::Connect& c) {
                       // ask notes the id before it tries to connect, so a refused connection
                       // counts as asked too. Only a refusal is reported here; its error is
                       // already text for the user.
                       if (auto done = connections_.ask(c.id); !done)
                           dialogs::dialog_notice(ctx, "Not connected", done.error(), icons::x_circle);
                   },
                   [&](const commands::Publish& c) { apply_one(*this, ctx, action::PrepareCommand{.conn = c.id}); },
                   [&](const commands::Rebirth& c) { apply_one(*this, ctx, action::Rebirth{c.id, c.node, c.group}); },
                   [&](const commands::Discover&) { open_discover(); },
                   [&](const commands::Disconnect& c) {
                       // Only a session that was up is told goodbye; otherwise there is nothing to report.
                       const halvex::LinkState state = connections_.state(c.id);
                       // The state is read before this send, so the notice below goes by the
                       // session as it was when the command came, not by what the engine has made
                       // of the request since.
                       if (link_.engine) link_.engine->send(EngineCommand{EngineCommand::Disconnect{c.id, false}});
                       if (proto::is_up(state))
                           dialogs::dialog_notice(ctx, fmt::format("{} disconnected", name_or_id(store_.profiles, c.id)),
                                              "DISCONNECT 0x00 Normal disconnection \u00b7 the will is not published", icons::unplug);
                   },
               },
               command);
}

// Closes the session first, then takes the profile out of the store and saves, and last clears
// what is kept under the id elsewhere: secrets, the certificate view, tab state and the shell's
// open tabs. Anything new that is stored per connection id needs clearing here as well, or a later
// connection with the same id would find it.
void MqttPlugin::delete_connection(halvex::PluginCtx& ctx, const std::string& id) {
    if (link_.engine) link_.engine->send(EngineCommand{EngineCommand::CloseSession{id}});
    // Taken before the erase: afterwards name_or_id would find no profile and the notice would
    // show the bare id.
    const std::string name = name_or_id(store_.profiles, id);
    std::erase_if(store_.profiles, [&](const Profile& p) { return p.id == id; });
    if (auto saved = store_.save(); saved) dialogs::dialog_notice(ctx, fmt::format("{} deleted", name), "", icons::trash_2);
    else dialogs::dialog_notice(ctx, "Not deleted", saved.error(), icons::x_circle);
    secrets_.forget(ctx, id);
    views_.certificates.erase(id);  // a connection made again under this id reads its own certificate
    views_.tabs.forget(id);
    ctx.request(halvex::request::CloseTabsOf{id});
}

// An unknown id leaves the notation as it was.
void MqttPlugin::set_notation(std::string_view id) {
    if (auto value = commands::notation_value(id)) views_.notation = *value;
}

}  // namespace mqtt_ui::plugin
