// The focus an opened tab takes.
#include <mqtt_ui/plugin/actions.hpp>
#include <mqtt_ui/plugin/commands.hpp>

namespace mqtt_ui::plugin {

// The meaning of the text depends on the tab: a topic for Topics, a node for Sparkplug, and a
// number or filter for Subs.
std::optional<TabFocus> focus_for(WorkspaceTab tab, const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    switch (tab) {
    case WorkspaceTab::Subs: {
        // The form without a number is tried first. "0:plant/#" gives number 0 with the text
        // "plant/#", while "7" gives number 7 and no text. Text that fits neither form gives no
        // focus.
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
    // The switch lists the kinds without a default, so a compiler can warn about a missing one;
    // this line covers values outside the enum.
    return false;
}

}  // namespace mqtt_ui::plugin
