/*
 * Checks the title given to each kind of tab from its key and the connection snapshots alone. One
 * table pairs keys with expected titles, and every row runs as its own test against the same two
 * made-up connections. The rows follow the order in which names are looked for: a monitored item's
 * name, then the node cache's label, then the text of the key itself. Keys that name an unknown
 * connection, subscription or node still get a title.
 */
#include <opc_ui/proto/tab_key.hpp>

#include "test_printing.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using opc_core::NodeId;
using opc_engine::SubId;
using opc_ui::state::ViewKey;
using opc_ui::live::ConnSnapshot;

NodeId title_numeric(std::uint16_t ns, std::uint32_t id) { return NodeId{ns, id}; }

// "plant-a" holds everything a title can be found from, while "plant-b" has only its id, with
// neither subscriptions nor a node index. No row is called "plant-z", so keys with that id test
// the unknown connection.
std::vector<ConnSnapshot> connections() {
    ConnSnapshot a;
    a.id = "plant-a";
    opc_ui::items::SubscriptionRow clock;
    clock.name = "Server clock";
    clock.sub_id = SubId{3};
    opc_ui::items::ItemRow current_time;
    current_time.name = "CurrentTime";
    // An item is matched by its node's text, i=2258, so the key "ns=0;i=2258" misses it. This node
    // is also left out of the index below, so that key falls through to its own text.
    current_time.node = title_numeric(0, 2258);
    clock.items.push_back({std::make_shared<const opc_ui::items::ItemRow>(current_time)});
    opc_ui::items::ItemRow speed;
    speed.name = "Speed";
    speed.node = NodeId{2, std::string("Pump.Speed")};
    clock.items.push_back({std::make_shared<const opc_ui::items::ItemRow>(speed)});
    a.subscriptions.push_back(clock);
    opc_ui::items::SubscriptionRow renamed;
    renamed.name = "Subscription 4";
    // The display name wins over the name, so the title is "Tank levels" and not "Subscription 4".
    renamed.display_name = "Tank levels";
    renamed.sub_id = SubId{4};
    a.subscriptions.push_back(renamed);

    // The cache is searched by node and not by text, so "ns=0;i=2256" finds the label stored for
    // i=2256.
    auto index = std::make_shared<opc_ui::address_space::NodeIndex>();
    index->nodes[title_numeric(0, 2256)].label = "ServerStatus";
    index->nodes[title_numeric(2, 1001)].label = "ns=2;i=1001";  // known by neither name
    index->nodes[title_numeric(3, 7)].label = "Outlet valve";
    index->generation = 1;
    a.node_index = index;
    // "urn:valves" is entry 3, so the key nsu=urn:valves;i=7 resolves to the node labelled "Outlet
    // valve" above. Reordering the list would break that case.
    a.namespaces = std::make_shared<const std::vector<std::string>>(
        std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:bench:server", "urn:plant", "urn:valves"});

    ConnSnapshot b;
    b.id = "plant-b";
    return {a, b};
}

// `name` becomes part of the test's name, so it has to be unique in the table and made of ASCII
// letters, digits and underscores.
struct TitleCase {
    const char* name;
    ViewKey key;
    const char* title;
};

const TitleCase title_cases[] = {
    {"items", ViewKey::Items{"plant-a", SubId{3}}, "Server clock"},
    {"items_renamed", ViewKey::Items{"plant-a", SubId{4}}, "Tank levels"},
    {"items_unknown_subscription", ViewKey::Items{"plant-a", SubId{9}}, "Subscription 9"},
    {"items_unknown_connection", ViewKey::Items{"plant-z", SubId{3}}, "Subscription 3"},
    {"node_item_name", ViewKey::Node{"plant-a", "i=2258"}, "CurrentTime"},
    {"node_item_string_id", ViewKey::Node{"plant-a", "ns=2;s=Pump.Speed"}, "Speed"},
    // Written with "ns=0;" the text is not the item's: the caches do not know the node either.
    {"node_other_spelling", ViewKey::Node{"plant-a", "ns=0;i=2258"}, "ns=0;i=2258"},
    {"node_from_the_cache", ViewKey::Node{"plant-a", "i=2256"}, "ServerStatus"},
    {"node_cache_other_spelling", ViewKey::Node{"plant-a", "ns=0;i=2256"}, "ServerStatus"},
    {"node_cache_by_namespace_uri", ViewKey::Node{"plant-a", "nsu=urn:valves;i=7"}, "Outlet valve"},
    {"node_without_names", ViewKey::Node{"plant-a", "ns=2;i=1001"}, "ns=2;i=1001"},
    {"node_not_cached", ViewKey::Node{"plant-a", "ns=2;i=5"}, "ns=2;i=5"},
    {"node_text_unreadable", ViewKey::Node{"plant-a", "pump speed"}, "pump speed"},
    {"node_unknown_namespace_uri", ViewKey::Node{"plant-a", "nsu=urn:nowhere;i=7"}, "nsu=urn:nowhere;i=7"},
    {"node_unknown_connection", ViewKey::Node{"plant-z", "i=2258"}, "i=2258"},
    {"node_connection_without_cache", ViewKey::Node{"plant-b", "i=2256"}, "i=2256"},
    {"trace", ViewKey::Trace{"plant-a"}, "Trace"},
    {"server", ViewKey::Server{"plant-z"}, "Server"},
    {"alarms", ViewKey::Alarms{"plant-a"}, "Alarms & events"},
    {"history", ViewKey::History{"plant-a"}, "History"},
    {"simulator", ViewKey::Simulator{"uasim"}, "Simulator"},
    {"decoder", ViewKey::Decoder{}, "Decoder"},
    {"certificates", ViewKey::Certificates{}, "Certificates"},
    {"watch", ViewKey::Watch{"/home/op/lists/pumps.uawatch.yaml"}, "pumps.uawatch.yaml"},
    {"watch_bare_name", ViewKey::Watch{"pumps.uawatch.yaml"}, "pumps.uawatch.yaml"},
    {"watch_folder_path", ViewKey::Watch{"/home/op/lists/"}, "/home/op/lists/"},
    {"watch_parent", ViewKey::Watch{"/home/op/.."}, "/home/op/.."},
    {"watch_name_not_text", ViewKey::Watch{"/home/op/pumps\xff.yaml"}, "/home/op/pumps\xff.yaml"},
    {"recording", ViewKey::Recording{"plant-a-2512191530"}, "plant-a-2512191530"},
};

class ViewTitle : public testing::TestWithParam<TitleCase> {};

TEST_P(ViewTitle, ForEveryPage) {
    const auto& c = GetParam();
    // The title for a watch list is the last part of its path; when there is none, when it is
    // "..", or when it is not valid UTF-8, the whole path is expected.
    EXPECT_EQ(opc_ui::proto::view_title(c.key, connections()), c.title);
}

INSTANTIATE_TEST_SUITE_P(Pages, ViewTitle, testing::ValuesIn(title_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
