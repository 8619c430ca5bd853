// The items of an MQTT connection's menu in the states that change them.
#include <mqtt_ui/proto/conn_menu.hpp>

#include <gtest/gtest.h>

namespace {

using namespace mqtt_ui::proto;
using namespace mqtt_ui::plugin;

// Turns the menu built for a profile and a set of facts into plain strings, with a leading "| "
// where a separator comes before the item, so that one comparison covers wording, order and
// grouping. The first test sends a table of connection states through it. The second goes past the
// labels to the command held by the last item.
std::vector<std::string> labels(const mqtt_ui::store::Profile& p, const MenuFacts& f) {
    std::vector<std::string> out;
    for (const auto& item : menu_items(p, f)) out.push_back((item.separator_before ? "| " : "") + item.label);
    return out;
}

TEST(ConnectionMenu, ItemsFollowTheConnection) {
    mqtt_ui::store::Profile p;
    p.id = "line";
    struct Case {
        const char* what;
        mqtt_ui::store::Safety safety;
        bool sim;
        MenuFacts facts;
        std::vector<std::string> items;
    };
    // The facts of a row are the edge node, the link state, whether a recording runs and whether
    // there is a store. Read-only takes Publish and Rebirth away, and the separator then moves on
    // to Record, so a group keeps its divider when its first item is missing.
    const std::vector<Case> cases{
        {"idle, no Sparkplug", mqtt_ui::store::Safety::Bench, false, {std::nullopt, halvex::LinkState::NotConnected, false, true},
         {"Session", "Topics", "Packets", "Subscriptions", "| Publish\u2026", "Record", "Edit connection\u2026", "Connect",
          "| Delete connection"}},
        {"up with an edge node", mqtt_ui::store::Safety::Live, false, {"Edge1", halvex::LinkState::Connected, true, true},
         {"Session", "Topics", "Sparkplug", "Packets", "Subscriptions", "Browse topics", "| Publish\u2026", "Rebirth Edge1\u2026",
          "Stop recording", "Edit connection\u2026", "Disconnect", "| Delete connection"}},
        {"read-only, failed, no store", mqtt_ui::store::Safety::ReadOnly, false, {"Edge1", halvex::LinkState::Failed, false, false},
         {"Session", "Topics", "Sparkplug", "Packets", "Subscriptions", "| Record", "Edit connection\u2026", "Retry"}},
        {"the simulator's, connecting", mqtt_ui::store::Safety::Bench, true, {std::nullopt, halvex::LinkState::Connecting, false, true},
         {"Session", "Topics", "Packets", "Subscriptions", "Simulator", "| Publish\u2026", "Record", "Edit connection\u2026",
          "Disconnect", "| Delete connection"}},
    };
    for (const Case& c : cases) {
        p.safety = c.safety;
        p.sim = c.sim;
        EXPECT_EQ(labels(p, c.facts), c.items) << c.what;
    }
}

TEST(ConnectionMenu, RetryAndConnectSendTheSameCommand) {
    mqtt_ui::store::Profile p;
    p.id = "line";
    auto last_command = [&](halvex::LinkState state) {
        // Without a store there is no "Delete connection", which makes the connect or retry item
        // the last one. The lookup with back() depends on that.
        const auto items = menu_items(p, {std::nullopt, state, false, false});
        return std::get<commands::Command>(items.back().choice);
    };
    EXPECT_TRUE(std::holds_alternative<commands::Connect>(last_command(halvex::LinkState::FailedOther)));
    EXPECT_TRUE(std::holds_alternative<commands::Connect>(last_command(halvex::LinkState::NotConnected)));
    EXPECT_EQ(std::get<commands::Connect>(last_command(halvex::LinkState::Failed)).id, "line");
}

}  // namespace
