// The text a view names a node by: the name it was given, else the connection's cached label,
// else the NodeId's text.
#include <opc_ui/address_space/node_index.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

namespace live = opc_ui::live;
namespace address_space = opc_ui::address_space;
using opc_core::NodeId;

const NodeId pump_node{2, std::string("Pump")};
const NodeId start_node{2, std::string("Pump.Start")};
const NodeId server_status{0, std::uint32_t{2256}};

// start_node is stored with an empty label and server_status is not stored at all, so the cases
// can tell a cached empty text from a missing entry. The first must come back as "", the second as
// "i=2256".
address_space::NodeIndex plant_cache() {
    address_space::NodeIndex cache;
    cache.nodes[pump_node].label = "Pump P-101";
    cache.nodes[start_node].label = "";
    return cache;
}

TEST(NodeLabel, GivenThenCachedThenTheNodeId) {
    const address_space::NodeIndex cache = plant_cache();
    struct Case {
        const char* what;
        // Null stands for a connection without an index; a given name must still win then, and
        // without one the NodeId's text is used.
        const address_space::NodeIndex* cache;
        NodeId node;
        // nullopt and "" differ here: an empty string counts as given and hides the cached "Pump
        // P-101", while nullopt lets the lookup go on to the cache.
        std::optional<std::string> given;
        std::string label;
    };
    const Case cases[] = {
        {"the given name before the cached one", &cache, pump_node, "Main pump", "Main pump"},
        {"a given empty name still wins", &cache, pump_node, "", ""},
        {"the cached label", &cache, pump_node, std::nullopt, "Pump P-101"},
        {"a cached empty label stays empty", &cache, start_node, std::nullopt, ""},
        {"namespace 0 missing from the cache: no ns= part", &cache, server_status, std::nullopt, "i=2256"},
        {"another namespace missing from the cache", &cache, NodeId{3, std::string("Pump")}, std::nullopt, "ns=3;s=Pump"},
        {"no cache at all", nullptr, start_node, std::nullopt, "ns=2;s=Pump.Start"},
        {"no cache, a given name", nullptr, start_node, "Start", "Start"},
    };
    for (const Case& c : cases) EXPECT_EQ(address_space::node_label(c.cache, c.node, c.given), c.label) << c.what;
}

}  // namespace
