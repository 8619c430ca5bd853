/*
 * Turns parsed commands and queued view actions into their effects: engine commands, tabs,
 * dialogs, store changes and requests to the application. `run` handles a command directly or
 * wraps it as an action and passes it through `apply`, so both routes share one implementation.
 * The engine handle may be empty and is checked before it is used. Engine state is read inside a
 * callback that returns copies, and dialogs and requests follow only after the read has ended.
 */
#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/plugin/action_runner.hpp>

#include <mqtt_ui/connection_dialog/form.hpp>
#include <mqtt_ui/dialogs/host.hpp>
#include <mqtt_ui/discovery/search.hpp>
#include <mqtt_ui/proto/address_candidates.hpp>
#include <mqtt_ui/proto/connection_states.hpp>
#include <mqtt_ui/plugin/ids.hpp>

#include <hvx_core/overloaded.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::plugin {
namespace {

namespace icons = tessel_ui::icons;
using mqtt_engine::EngineCommand;

// Falls back to the id so that a message still names something when the profile is not saved.
std::string name_or_id(const std::vector<store::Profile>& profiles, const std::string& id) {
    const auto p = std::find_if(profiles.begin(), profiles.end(), [&](const store::Profile& x) { return x.id == id; });
    return p == profiles.end() ? id : p->name;
}

// Gives null both for an unknown id and for a read-only profile, so one test in the caller covers
// both. The pointer leads into `profiles` and must not be kept across a change of that list.
const store::Profile* writable_profile(const std::vector<store::Profile>& profiles, std::string_view id) {
    const store::Profile* p = connection_dialog::find_profile(profiles, id);
    return p && p->safety != store::Safety::ReadOnly ? p : nullptr;
}

void toast(halvex::PluginCtx& ctx, std::string title, std::string detail, std::string icon) {
    ctx.request(halvex::request::ShowToast{std::move(title), std::move(detail), std::move(icon), halvex::Tone::None});
}

// `apply` takes a list it can empty, so a single action is wrapped in a local one. It is carried
// out before this returns.
void apply_one(ActionRunner& runner, halvex::PluginCtx& ctx, MqttAction action) {
    std::vector<MqttAction> actions;
    actions.push_back(std::move(action));
    runner.apply(ctx, actions);
}

}  // namespace

void ActionRunner::run(halvex::PluginCtx& ctx, const commands::Command& command) {
    // The visitor has no catch-all, so a new command type does not compile until it gets a handler
    // here.
    std::visit(hvx_core::overloaded{
                   [&](const commands::OpenMap& c) { apply_one(*this, ctx, action::OpenMap{c.name}); },
                   [&](const commands::StartSimulator&) { parts_.simulator.start(ctx); },
                   [&](const commands::OpenTab& c) { apply_one(*this, ctx, action::Open{focus_for(c.tab, c.focus), c.id, c.tab}); },
                   [&](const commands::Edit& c) {
                       // An id that is not among the saved profiles is ignored, and no dialog
                       // opens for it.
                       if (std::any_of(parts_.store.profiles.begin(), parts_.store.profiles.end(), [&](const store::Profile& p) { return p.id == c.id; }))
                           open_connection(ctx, c.id);
                   },
                   [&](const commands::Delete& c) { delete_connection(ctx, c.id); },
                   [&](const commands::Record& c) { ctx.request(halvex::request::ToggleRecording{c.id}); },
                   [&](const commands::Connect& c) {
                       // Success shows nothing here; only a failure raises a notice, with the
                       // error as its detail.
                       if (auto done = parts_.connections.ask(c.id); !done)
                           dialogs::dialog_notice(ctx, "Not connected", done.error(), icons::x_circle);
                   },
                   [&](const commands::Publish& c) { apply_one(*this, ctx, action::PrepareCommand{.conn = c.id}); },
                   [&](const commands::Rebirth& c) { apply_one(*this, ctx, action::Rebirth{c.id, c.node, c.group}); },
                   [&](const commands::Discover&) { open_discover(); },
                   [&](const commands::Disconnect& c) {
                       // Only a session that was up is told goodbye; otherwise there is nothing to report.
                       const halvex::LinkState state = parts_.connections.state(c.id);
                       // The command goes out whatever the state was; only the notice depends on
                       // it. The state is copied before this send because afterwards the session
                       // may already be down, and the notice would be lost.
                       if (parts_.engine) parts_.engine->send(EngineCommand{EngineCommand::Disconnect{c.id, false}});
                       if (proto::is_up(state))
                           dialogs::dialog_notice(ctx, fmt::format("{} disconnected", name_or_id(parts_.store.profiles, c.id)),
                                              "DISCONNECT 0x00 Normal disconnection \u00b7 the will is not published", icons::unplug);
                   },
               },
               command);
}

void ActionRunner::delete_connection(halvex::PluginCtx& ctx, const std::string& id) {
    // The session is closed while the profile is still in the list, before anything kept under
    // this id is removed.
    if (parts_.engine) parts_.engine->send(EngineCommand{EngineCommand::CloseSession{id}});
    // The name must be copied before the profile is erased. Looked up afterwards, a connection
    // "c1" named "Plant" would be reported as "c1 deleted".
    const std::string name = name_or_id(parts_.store.profiles, id);
    std::erase_if(parts_.store.profiles, [&](const store::Profile& p) { return p.id == id; });
    if (auto saved = parts_.store.save(); saved) dialogs::dialog_notice(ctx, fmt::format("{} deleted", name), "", icons::trash_2);
    else dialogs::dialog_notice(ctx, "Not deleted", saved.error(), icons::x_circle);
    parts_.secrets.forget(ctx, id);
    parts_.views.certificates.erase(id);  // a connection made again under this id reads its own certificate
    parts_.views.tabs.forget(id);
    // The tabs are closed by a request to the application, which comes after the plug-in's own
    // state for them has been dropped.
    ctx.request(halvex::request::CloseTabsOf{id});
}

void ActionRunner::apply(halvex::PluginCtx& ctx, std::vector<MqttAction>& actions) {
    // The list is moved to a local before the loop, so the loop does not depend on the caller's
    // vector. The `clear` that follows is needed because a moved-from vector is not guaranteed to
    // be empty.
    std::vector<MqttAction> taken = std::move(actions);
    actions.clear();
    for (MqttAction& queued : taken) {
        // A `return` inside a handler ends only that action; the loop goes on with the next one.
        // The handlers take references to the local list's items and may move out of them.
        std::visit(
            hvx_core::overloaded{
                [&](action::Open& a) {
                    // The focus is handed over before the tab is requested, so it is already
                    // waiting when the tab is drawn.
                    if (a.focus) parts_.views.tabs.hand_focus(a.conn, a.tab, std::move(*a.focus));
                    // Only a connection in the `NotConnected` state is started, so opening a
                    // second tab of a running session leaves that session alone.
                    if (parts_.connections.state(a.conn) == halvex::LinkState::NotConnected) (void)parts_.connections.connect(a.conn);  // the tab shows the state
                    ctx.request(halvex::OpenTab{proto::tab_key(a.tab, a.conn)});
                },
                [&](action::OpenMap& a) { ctx.request(halvex::OpenTab{proto::map_tab_key(a.name)}); },
                [&](action::PrepareCommand& a) {
                    // A command is prepared only for a saved connection that may be written to;
                    // otherwise no dialog opens.
                    if (!writable_profile(parts_.store.profiles, a.conn)) return;
                    const std::string topic = a.topic.value_or(std::string());
                    std::optional<std::vector<std::uint8_t>> stored;
                    // The last payload seen on the topic is looked up only when the action brings
                    // none of its own. It is copied out, since the engine may replace the message
                    // once the read is over.
                    if (parts_.engine && !a.payload)
                        stored = parts_.engine->shared()->read([&](const mqtt_engine::shared::State& st) -> std::optional<std::vector<std::uint8_t>> {
                            const auto* c = st.find(a.conn);
                            if (!c) return std::nullopt;
                            const auto entry = c->topics.find(topic);
                            if (entry == c->topics.end() || !entry->second.last) return std::nullopt;
                            return entry->second.last->payload;
                        });
                    // The pointer is null when there is nothing stored: the action had a payload,
                    // there is no engine or session, or the topic has no last message. It leads to
                    // a local variable and is valid only while this handler runs.
                    parts_.dialogs.dialog = publish::open_publish(a, stored ? &*stored : nullptr);
                },
                [&](action::Rebirth& a) {
                    if (!writable_profile(parts_.store.profiles, a.conn) || !parts_.engine) return;
                    const auto group = parts_.engine->shared()->read([&](const mqtt_engine::shared::State& st) -> std::optional<std::string> {
                        const auto* c = st.find(a.conn);
                        if (!c) return std::nullopt;
                        // A given group must match exactly, together with the node. If that pair
                        // is unknown the result is empty, and other groups are not tried.
                        if (a.group) {
                            if (c->sparkplug.nodes.contains({*a.group, a.node})) return a.group;
                            return std::nullopt;
                        }
                        // Without a group, the first key with this node name wins. If both {A,
                        // edge1} and {B, edge1} exist, "edge1" resolves to whichever the container
                        // yields first.
                        for (const auto& [key, node] : c->sparkplug.nodes)
                            if (key.second == a.node) return key.first;
                        return std::nullopt;
                    });
                    // A node the engine does not know opens no dialog.
                    if (!group) return;
                    sparkplug::RebirthDialog opened;
                    opened.conn = a.conn;
                    opened.group = *group;
                    opened.node = a.node;
                    parts_.dialogs.dialog = std::move(opened);
                },
                [&](action::Engine& a) {
                    if (parts_.engine) parts_.engine->send(std::move(a.command));
                },
                [&](halvex::request::ShowToast& a) { ctx.request(std::move(a)); },
                [&](views::SaveFileAction& a) { parts_.exports.save(std::move(a)); },
                [&](halvex::request::OpenDecoder& a) { ctx.request(std::move(a)); },
                [&](action::ShowPage& a) {
                    halvex::request::ShowSide side;
                    side.section = a.page;
                    ctx.requests.emplace_back(side);
                },
                [&](action::SetNotation& a) { parts_.views.notation = a.notation; },
                [&](action::EditConnection& a) { open_connection(ctx, a.conn); },
                [&](action::Subscribe& a) { open_subscribe(a.conn); },
                [&](action::ForgetSubscription& a) {
                    const store::Profile* saved = connection_dialog::find_profile(parts_.store.profiles, a.conn);
                    if (!saved) return;
                    // The change is made on a copy and handed to `upsert`, so the entry in the
                    // store is not edited in place.
                    store::Profile copy = *saved;
                    // Removes all subscriptions whose filter text is equal, not just the first
                    // one.
                    std::erase_if(copy.subs, [&](const store::Sub& s) { return s.filter == a.filter; });
                    if (auto written = parts_.store.upsert(std::move(copy)); !written)
                        toast(ctx, "Not saved", written.error(), std::string(icons::x_circle));
                },
                [&](action::StartSimulator&) { parts_.simulator.start(ctx); },
                [&](action::TagFromTopic& a) {
                    if (!parts_.engine) return;
                    // Yields nothing without a session for the connection, and then no tag is
                    // requested.
                    auto candidate = parts_.engine->shared()->read([&](const mqtt_engine::shared::State& st) -> std::optional<proto::AddressCandidate> {
                        const auto* c = st.find(a.conn);
                        if (!c) return std::nullopt;
                        // A candidate made for exactly this topic is preferred; the first match is
                        // taken.
                        for (proto::AddressCandidate& made : mqtt_ui::proto::address_candidates(a.conn, *c))
                            if (made.topic == a.topic) return std::move(made);
                        // The session exists but none of its candidates has this topic, so a plain
                        // one is made from the topic alone.
                        return proto::plain_candidate(a.conn, a.topic);
                    });
                    if (candidate) ctx.request(halvex::request::AddTag{proto::project_tag(*candidate)});
                },
            },
            queued);
    }
}


void ActionRunner::open_connection(halvex::PluginCtx& ctx, std::optional<std::string_view> id) {
    parts_.dialogs.open_connection(parts_.store.profiles, id, std::nullopt, ctx, parts_.secrets.cache());
}

void ActionRunner::open_subscribe(std::string_view id) { parts_.dialogs.open_subscribe(parts_.store.profiles, id); }

// The bench broker is probed only while the engine reports it running.
void ActionRunner::open_discover() {
    // Stays empty without an engine or a simulator status, and the dialog is then opened without a
    // port.
    std::optional<std::uint16_t> simulator;
    if (parts_.engine)
        simulator = parts_.engine->shared()->read([](const mqtt_engine::shared::State& s) -> std::optional<std::uint16_t> {
            if (!s.sim_status) return std::nullopt;
            return s.sim_status->listen_address.port();
        });
    parts_.dialogs.dialog = discovery::open_discover(simulator);
}

}  // namespace mqtt_ui::plugin
