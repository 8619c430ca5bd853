// What the MQTT plug-in's workspace tabs keep between frames, by (connection, tab): each page's
// view state, a packets tab's copy of the connection's log with its view state, the focus an
// opening hands to a tab until the tab's view takes it, and a topic map tab's view state. The plug-in owns one; a page is handed its
// own state when it draws and asks for anything else through its queued actions.
#pragma once

#include <mqtt_ui/plugin/actions.hpp>
#include <mqtt_ui/plugin/ids.hpp>
#include <mqtt_ui/packets/model.hpp>
#include <mqtt_ui/packets/page.hpp>
#include <mqtt_ui/views/page_context.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace mqtt_ui::plugin {

// A packets tab's copy of the connection's log and its view state, dropped with the tab.
struct PacketsTab {
    packets::PacketSession mirror;
    packets::PacketsViewState state;
};

class TabViews {
public:
    // The kept state of a connection's page, made fresh when the page first draws; a focus handed
    // over and not yet taken is applied to it first.
    views::TabViewState& state_to_draw(const std::string& conn, WorkspaceTab tab);
    // The kept state, or null before the page first drew.
    const views::TabViewState* find(std::string_view conn, WorkspaceTab tab) const;
    // The topic the connection's topics page has selected, if it drew and has one.
    std::optional<std::string> selected_topic(std::string_view conn) const;

    // Hands a focus to the tab it opens. The packets view's state takes it at once; the other views
    // take it when they next draw. A focus of a kind the tab's view does not take is dropped.
    void hand_focus(const std::string& conn, WorkspaceTab tab, TabFocus focus);
    // The focus handed to the tab and not yet taken, handed over once.
    std::optional<TabFocus> take_focus(std::string_view conn, WorkspaceTab tab);

    PacketsTab& packets(const std::string& conn) { return packets_[conn]; }
    // A topic map tab's view state, by the map's tab key.
    views::MapViewState& map(const std::string& key) { return maps_[key]; }
    const packets::PacketsViewState* packets_state(std::string_view conn) const;
    void packets_closed(std::string_view conn);

    // Drops all that is kept for a connection (it was deleted).
    void forget(std::string_view conn);

private:
    std::map<std::pair<std::string, WorkspaceTab>, views::TabViewState> pages_;
    std::map<std::pair<std::string, WorkspaceTab>, TabFocus> focus_;  // not yet taken by its view
    std::map<std::string, PacketsTab, std::less<>> packets_;
    std::map<std::string, views::MapViewState, std::less<>> maps_;
};

}  // namespace mqtt_ui::plugin
