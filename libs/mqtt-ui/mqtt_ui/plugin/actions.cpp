// The focus an opened tab takes, and the plug-in's palette entries for the simulator and discovery.
#include <mqtt_ui/plugin/actions.hpp>
#include <mqtt_ui/plugin/commands.hpp>
#include <mqtt_ui/plugin/plugin.hpp>

#include <tessel_ui/icons.hpp>

namespace mqtt_ui::plugin {
namespace {

namespace icons = tessel_ui::icons;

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

}  // namespace mqtt_ui::plugin
