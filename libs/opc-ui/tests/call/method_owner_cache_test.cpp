// The object a method belongs to, found in a connection's cached address space: the connection by
// its id, the method only when the cache knows it as a Method, the first cached node in the cache's
// order that lists it, and NodeIds compared by namespace, identifier kind and identifier.
#include <opc_ui/call/panel.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using opc_core::NodeId;
namespace live = opc_ui::live;
namespace address_space = opc_ui::address_space;

// Each case turns a short list of Cached entries into a connection with a node index and asks
// method_owner for the object that lists a method. One table varies what the cache holds and which
// connection is asked; the other keeps the cache's shape fixed and varies only the two NodeIds
// that are compared. A miss is an empty optional in both, never a default NodeId.
constexpr opc_ui::nodes::EngineClass object_class = opc_ui::nodes::EngineClass::Object;
constexpr opc_ui::nodes::EngineClass method_class = opc_ui::nodes::EngineClass::Method;

NodeId text(std::uint16_t ns, const char* id) { return NodeId{ns, std::string(id)}; }

// The two GUIDs differ only in their last byte, 0x63 against 0x64, so a comparison that stops
// early would take them for equal.
const opc_core::Guid guid_a{0x72962b91, 0xfa75, 0x4ae6, {0x8d, 0x28, 0xb4, 0x04, 0xdc, 0x7d, 0xaf, 0x63}};
const opc_core::Guid guid_b{0x72962b91, 0xfa75, 0x4ae6, {0x8d, 0x28, 0xb4, 0x04, 0xdc, 0x7d, 0xaf, 0x64}};

// One cached node: its class and the children it lists, in browse order.
struct Cached {
    NodeId node;
    opc_ui::nodes::EngineClass node_class = object_class;
    std::vector<NodeId> children;
};

// An empty list leaves node_index unset instead of pointing to an empty index, so the "an empty
// cache" case also covers a connection that has no index at all. The entries go into the index by
// NodeId: a node given twice keeps the class and children of its last entry, and the order of the
// list is not kept as such.
live::ConnSnapshot cache_connection(std::string id, const std::vector<Cached>& cache) {
    live::ConnSnapshot conn;
    conn.id = std::move(id);
    if (cache.empty()) return conn;
    auto index = std::make_shared<address_space::NodeIndex>();
    for (const Cached& c : cache) {
        address_space::NodeSummary& summary = index->nodes[c.node];
        summary.node_class = c.node_class;
        summary.children = c.children;
    }
    conn.node_index = index;
    return conn;
}

TEST(MethodOwnerCache, MissesAndTheFirstOwnerInCacheOrder) {
    const NodeId start = text(2, "Pump.Start");
    const NodeId pump = text(2, "Pump");
    // In the case with two owners Pump is written first and Line second, yet Line is expected. The
    // answer follows the index's own order and not the order of insertion.
    const NodeId line = text(2, "Line");  // before Pump in the cache's order
    struct Case {
        const char* name;
        std::vector<Cached> cache;
        // The connection id that is asked for. It must match exactly: "Plant" finds nothing where
        // "plant" has an owner.
        std::string asked_on = "plant";
        std::optional<NodeId> owner;
    };
    // The last three cases miss for different reasons: the method has no entry of its own, its
    // entry has another class, or it is a proper Method that no node lists as a child. Being
    // listed by Pump is not enough without a Method entry.
    const Case cases[] = {
        {"one object lists it", {{pump, object_class, {text(2, "Pump.Speed"), start}}, {start, method_class, {}}}, "plant", pump},
        {"two objects list it: the first in the cache's order",
         {{pump, object_class, {start}}, {line, object_class, {pump, start}}, {start, method_class, {}}}, "plant", line},
        {"an unknown connection", {{pump, object_class, {start}}, {start, method_class, {}}}, "other", std::nullopt},
        {"a connection id differing in case", {{pump, object_class, {start}}, {start, method_class, {}}}, "Plant", std::nullopt},
        {"an empty cache", {}, "plant", std::nullopt},
        {"the method itself not cached", {{pump, object_class, {start}}}, "plant", std::nullopt},
        {"cached, but as a Variable", {{pump, object_class, {start}}, {start, opc_ui::nodes::EngineClass::Variable, {}}}, "plant", std::nullopt},
        {"a Method no one lists", {{pump, object_class, {text(2, "Pump.Stop")}}, {start, method_class, {}}}, "plant",
         std::nullopt},
    };
    for (const Case& c : cases) {
        // A connection without an index stands before the one asked for, so the lookup has to go
        // by id and cannot just take the first.
        const std::vector<live::ConnSnapshot> conns{cache_connection("bench", {}), cache_connection("plant", c.cache)};
        EXPECT_EQ(opc_ui::call::method_owner(conns, c.asked_on, start), c.owner) << c.name;
    }
}

// The method is cached as a Method in every case and the pump lists exactly one child, so the
// result depends only on whether the listed id equals the method's id.
TEST(MethodOwnerCache, NodeIdsMatchOnlyWithTheirNamespaceKindAndIdentifier) {
    struct Case {
        const char* name;
        NodeId method;  // cached as a Method
        NodeId listed;  // what the object lists
        bool owned;
    };
    // The pairs look alike as text but differ in one part. Numeric 7 and string "7" share a
    // namespace and differ in kind, as do the bytes 'P', 'u' and the string "Pu".
    const Case cases[] = {
        {"the same GUID", NodeId{2, guid_a}, NodeId{2, guid_a}, true},
        {"another GUID", NodeId{2, guid_a}, NodeId{2, guid_b}, false},
        {"the same GUID in another namespace", NodeId{2, guid_a}, NodeId{3, guid_a}, false},
        {"string Pump in namespaces 2 and 3", text(2, "Pump"), text(3, "Pump"), false},
        {"numeric 7 against the string 7", NodeId{2, std::uint32_t{7}}, text(2, "7"), false},
        {"opaque bytes against the same text", NodeId{2, opc_core::ByteString{'P', 'u'}}, text(2, "Pu"), false},
        {"the same opaque bytes", NodeId{2, opc_core::ByteString{'P', 'u'}}, NodeId{2, opc_core::ByteString{'P', 'u'}}, true},
        {"strings that differ in case", text(2, "Start"), text(2, "start"), false},
    };
    // The owner sits in namespace 1, away from the ids under test. One case has a method "Pump" in
    // namespace 2, which in the same namespace would replace the owner's own entry in the index.
    const NodeId pump = text(1, "Pump");
    for (const Case& c : cases) {
        const std::vector<live::ConnSnapshot> conns{cache_connection("plant", {{pump, object_class, {c.listed}}, {c.method, method_class, {}}})};
        EXPECT_EQ(opc_ui::call::method_owner(conns, "plant", c.method), c.owned ? std::optional(pump) : std::nullopt) << c.name;
    }
}

}  // namespace
