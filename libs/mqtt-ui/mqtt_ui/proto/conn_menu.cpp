// The items of an MQTT connection's menu. See conn_menu.hpp.
#include <mqtt_ui/proto/conn_menu.hpp>


#include <mqtt_ui/proto/connection_states.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::proto {
namespace {

namespace icons = tessel_ui::icons;
using namespace plugin::commands;

// Wraps an OpenTab command for one page of the connection, with no separator above it.
MenuItem tab_item(std::string_view glyph, std::string label, const std::string& id, plugin::WorkspaceTab tab) {
    return MenuItem{glyph, std::move(label), Command{OpenTab{id, tab, std::nullopt}}, false};
}

}  // namespace

// Collects the tabs in one list and the commands in another, then joins them. A read-only,
// unconnected profile with no node or simulator, in a plug-in that saves connections, gets
// Session, Topics, Packets, Subscriptions, then Record, Edit, Connect and Delete.
std::vector<MenuItem> menu_items(const store::Profile& p, const MenuFacts& facts) {
    std::vector<MenuItem> out;
    out.push_back(tab_item(icons::plug, "Session", p.id, plugin::WorkspaceTab::Session));
    out.push_back(tab_item(icons::rss, "Topics", p.id, plugin::WorkspaceTab::Topics));
    if (facts.first_node) out.push_back(tab_item(icons::radio_tower, "Sparkplug", p.id, plugin::WorkspaceTab::Sparkplug));
    out.push_back(tab_item(icons::arrow_left_right, "Packets", p.id, plugin::WorkspaceTab::Packets));
    out.push_back(tab_item(icons::list_filter, "Subscriptions", p.id, plugin::WorkspaceTab::Subs));
    if (p.sim) out.push_back(tab_item(icons::flask_conical, "Simulator", p.id, plugin::WorkspaceTab::Sim));
    // The one item whose choice is not a plug-in command, as the application itself handles it.
    if (is_up(facts.state)) out.push_back(MenuItem{icons::list_tree, "Browse topics", BrowseTopics{}, false});
    // Publish and Rebirth both send something to the broker, so a read-only connection offers
    // neither.
    const bool read_only = p.safety == store::Safety::ReadOnly;
    std::vector<MenuItem> commands;
    if (!read_only) commands.push_back(MenuItem{icons::send, "Publish\u2026", Command{Publish{p.id}}, false});
    if (!read_only && facts.first_node)
        commands.push_back(MenuItem{icons::repeat, fmt::format("Rebirth {}\u2026", *facts.first_node), Command{Rebirth{p.id, *facts.first_node, std::nullopt}}, false});
    // Both labels carry the same Record command; only the text and icon follow the current
    // recording state.
    commands.push_back(MenuItem{facts.recording ? icons::square : icons::circle_dot, facts.recording ? "Stop recording" : "Record",
                                Command{Record{p.id}}, false});
    commands.push_back(MenuItem{icons::pencil, "Edit connection\u2026", Command{Edit{p.id}}, false});
    // Exactly one of the three is added. An attempt under way gets Disconnect, so it can be
    // stopped, while Retry and Connect differ in label and icon but send the same command.
    if (facts.state == halvex::LinkState::Connecting || is_up(facts.state)) commands.push_back(MenuItem{icons::unplug, "Disconnect", Command{Disconnect{p.id}}, false});
    else if (facts.state == halvex::LinkState::Failed || facts.state == halvex::LinkState::FailedOther) commands.push_back(MenuItem{icons::refresh_cw, "Retry", Command{Connect{p.id}}, false});
    else commands.push_back(MenuItem{icons::plug, "Connect", Command{Connect{p.id}}, false});
    // Set only now because the first command varies: Publish, or Record on a read-only connection.
    // The list is never empty here, since Record and Edit are added unconditionally.
    commands.front().separator_before = true;
    if (facts.has_store) commands.push_back(MenuItem{icons::trash_2, "Delete connection", Command{Delete{p.id}}, true});
    out.insert(out.end(), commands.begin(), commands.end());
    return out;
}

}  // namespace mqtt_ui::proto
