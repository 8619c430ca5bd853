// `MqttPlugin::apply`: the views', menus' and commands' queued actions carried out in order.
#include <mqtt_ui/plugin/actions.hpp>
#include <mqtt_ui/plugin/commands.hpp>
#include <mqtt_ui/connection_dialog/form.hpp>
#include <mqtt_ui/dialogs/host.hpp>
#include <mqtt_ui/plugin/plugin.hpp>

#include <tessel_ui/icons.hpp>

#include <hvx_core/overloaded.hpp>

#include <algorithm>

namespace mqtt_ui::plugin {
namespace {

namespace icons = tessel_ui::icons;

const Profile* writable_profile(const std::vector<Profile>& profiles, std::string_view id) {
    const Profile* p = connection_dialog::find_profile(profiles, id);
    return p && p->safety != Safety::ReadOnly ? p : nullptr;
}

void toast(halvex::PluginCtx& ctx, std::string title, std::string detail, std::string icon) {
    ctx.request(halvex::request::ShowToast{std::move(title), std::move(detail), std::move(icon), halvex::Tone::None});
}

}  // namespace

std::optional<TabFocus> focus_for(WorkspaceTab tab, const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    switch (tab) {
    case WorkspaceTab::Subs: {
        if (const auto filter = commands::unnumbered_filter(*text)) return TabFocus{FocusKind::Subscription, 0, std::string(*filter)};
        const auto number = commands::subscription_number(*text);
        return number ? std::optional(TabFocus{FocusKind::Subscription, *number, {}}) : std::nullopt;
    }
    case WorkspaceTab::Topics: return TabFocus{FocusKind::Topic, 0, *text};
    case WorkspaceTab::Sparkplug: return TabFocus{FocusKind::EdgeNode, 0, *text};
    default: return std::nullopt;
    }
}

bool takes_focus(WorkspaceTab tab, FocusKind kind) {
    switch (kind) {
    case FocusKind::Packet:
    case FocusKind::PacketUnfiltered:
    case FocusKind::PacketsUnder: return tab == WorkspaceTab::Packets;
    case FocusKind::Topic: return tab == WorkspaceTab::Topics;
    case FocusKind::EdgeNode: return tab == WorkspaceTab::Sparkplug;
    case FocusKind::Subscription: return tab == WorkspaceTab::Subs;
    case FocusKind::MapEntry: return tab == WorkspaceTab::Map;
    }
    return false;
}

std::optional<halvex::ProtocolAction> MqttPlugin::simulator_action() {
    return halvex::action_entry("Actions", "Start the MQTT simulator", "a bench broker with a Sparkplug edge node",
                                halvex::nav::Command{"sim"}, icons::flask_conical);
}

// The palette's and the explorer's Discover entry: the title is what the Discover menu lists, so it
// says what the search does; the command opens the discovery dialog.
std::optional<halvex::ProtocolAction> MqttPlugin::discover_action() {
    return halvex::action_entry("Discover", "Find MQTT brokers (mDNS and this computer)", "Discover",
                                halvex::nav::Command{"discover"}, icons::radar);
}

void MqttPlugin::apply(halvex::PluginCtx& ctx, std::vector<MqttAction>& actions) {
    std::vector<MqttAction> taken = std::move(actions);
    actions.clear();
    for (MqttAction& queued : taken) {
        std::visit(
            hvx_core::overloaded{
                [&](action::Open& a) {
                    if (a.focus) views_.tabs.hand_focus(a.conn, a.tab, std::move(*a.focus));
                    if (connection_state(a.conn) == halvex::LinkState::NotConnected) (void)connect(a.conn);  // the tab shows the state
                    ctx.request(halvex::OpenTab{tab_key(a.tab, a.conn)});
                },
                [&](action::OpenMap& a) { ctx.request(halvex::OpenTab{map_tab_key(a.name)}); },
                [&](action::PrepareCommand& a) {
                    if (!writable_profile(store_.profiles, a.conn)) return;
                    const std::string topic = a.topic.value_or(std::string());
                    std::optional<std::vector<std::uint8_t>> stored;
                    if (link_.engine && !a.payload)
                        stored = link_.engine->shared()->read([&](const mqtt_engine::shared::State& st) -> std::optional<std::vector<std::uint8_t>> {
                            const auto* c = st.find(a.conn);
                            if (!c) return std::nullopt;
                            const auto entry = c->topics.find(topic);
                            if (entry == c->topics.end() || !entry->second.last) return std::nullopt;
                            return entry->second.last->payload;
                        });
                    dialogs_->dialog = publish::open_publish(a, stored ? &*stored : nullptr);
                },
                [&](action::Rebirth& a) {
                    if (!writable_profile(store_.profiles, a.conn) || !link_.engine) return;
                    const auto group = link_.engine->shared()->read([&](const mqtt_engine::shared::State& st) -> std::optional<std::string> {
                        const auto* c = st.find(a.conn);
                        if (!c) return std::nullopt;
                        if (a.group) {
                            if (c->sparkplug.nodes.contains({*a.group, a.node})) return a.group;
                            return std::nullopt;
                        }
                        for (const auto& [key, node] : c->sparkplug.nodes)
                            if (key.second == a.node) return key.first;
                        return std::nullopt;
                    });
                    if (!group) return;
                    sparkplug::RebirthDialog opened;
                    opened.conn = a.conn;
                    opened.group = *group;
                    opened.node = a.node;
                    dialogs_->dialog = std::move(opened);
                },
                [&](action::Engine& a) {
                    if (link_.engine) link_.engine->send(std::move(a.command));
                },
                [&](halvex::request::ShowToast& a) { ctx.request(std::move(a)); },
                [&](views::SaveFileAction& a) { exports_.save(std::move(a)); },
                [&](halvex::request::OpenDecoder& a) { ctx.request(std::move(a)); },
                [&](action::ShowPage& a) {
                    halvex::request::ShowSide side;
                    side.section = a.page;
                    ctx.requests.emplace_back(side);
                },
                [&](action::SetNotation& a) { views_.notation = a.notation; },
                [&](action::EditConnection& a) { open_connection(ctx, a.conn); },
                [&](action::Subscribe& a) { open_subscribe(a.conn); },
                [&](action::ForgetSubscription& a) {
                    const Profile* saved = connection_dialog::find_profile(store_.profiles, a.conn);
                    if (!saved) return;
                    Profile copy = *saved;
                    std::erase_if(copy.subs, [&](const Sub& s) { return s.filter == a.filter; });
                    if (auto written = store_.upsert(std::move(copy)); !written)
                        toast(ctx, "Not saved", written.error(), std::string(icons::x_circle));
                },
                [&](action::StartSimulator&) { simulator_.start(ctx); },
                [&](action::TagFromTopic& a) {
                    if (!link_.engine) return;
                    auto candidate = link_.engine->shared()->read([&](const mqtt_engine::shared::State& st) -> std::optional<proto::AddressCandidate> {
                        const auto* c = st.find(a.conn);
                        if (!c) return std::nullopt;
                        for (proto::AddressCandidate& made : mqtt_ui::proto::address_candidates(a.conn, *c))
                            if (made.topic == a.topic) return std::move(made);
                        return proto::plain_candidate(a.conn, a.topic);
                    });
                    if (candidate) ctx.request(halvex::request::AddTag{proto::project_tag(*candidate)});
                },
            },
            queued);
    }
}

}  // namespace mqtt_ui::plugin
