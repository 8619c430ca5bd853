// Which object a method page calls its method on: the first inverse reference to an Object, else a
// cached parent that lists the method among its children, else the reason the call cannot be shown.
#include <opc_ui/call/panel.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using opc_core::NodeId;
namespace nodes = opc_ui::nodes;
using Row = opc_engine::engine::shared::ReferenceRow;

const NodeId call_owner_start{2, std::string("Pump.Start")};
const NodeId call_owner_pump{2, std::string("Pump")};
// A numeric id, unlike the string ids around it; it stands for the type that also refers to the
// method and must not be taken as its owner.
const NodeId call_owner_pump_type{2, std::uint32_t{1001}};
const NodeId line{2, std::string("Line")};

// Direction, target and class are the parts the cases vary; the reference type is the same in each
// row, so it cannot explain a different result. Class 1 is the Object that may own a method.
Row call_owner_reference(bool forward, NodeId target, std::uint8_t node_class) {
    Row r;
    r.reference_type = "HasComponent";
    r.is_forward = forward;
    r.node = std::move(target);
    r.node_class = static_cast<opc_engine::engine::shared::NodeClass>(node_class);
    return r;
}

// An empty vector still gives a finished list with nothing in it, which is a different state from
// ReferencesNotYet.
nodes::ReferencesState listed(std::vector<Row> rows) { return nodes::ReferencesList{std::move(rows)}; }

// A cache where `parent` lists the start method among its children and knows it as `method_class`.
opc_ui::live::ConnSnapshot call_owner_cached(const NodeId& parent, opc_ui::nodes::EngineClass method_class) {
    // The snapshot shares ownership of the index, so the index lives on after this function
    // returns.
    auto index = std::make_shared<opc_ui::address_space::NodeIndex>();
    // Line is a parent too, but of the pump and not of the method, so a search that stops at the
    // first node with children could return the wrong one.
    index->nodes[line].children = {call_owner_pump};
    // The method is the second child, so the search has to look past the first. Passing line as
    // the parent would overwrite the children set just above.
    index->nodes[parent].children = {NodeId{2, std::string("Pump.Speed")}, call_owner_start};
    // The class sits on the method's own entry, not on the parent's, so the cache lookup needs
    // both entries to agree.
    index->nodes[call_owner_start].node_class = method_class;
    opc_ui::live::ConnSnapshot conn;
    conn.id = "plant";
    conn.node_index = index;
    return conn;
}

TEST(MethodOwner, FromReferencesThenCache) {
    // The two caches differ only in the class stored for the method; that alone decides whether
    // the pump is found.
    const auto with_parent = call_owner_cached(call_owner_pump, opc_ui::nodes::EngineClass::Method);
    const auto cached_as_variable = call_owner_cached(call_owner_pump, opc_ui::nodes::EngineClass::Variable);
    struct Case {
        const char* name;
        nodes::ReferencesState references;
        const opc_ui::live::ConnSnapshot* conn;
        std::optional<NodeId> owner;
    };
    // A forward row to the pump does not count even though it names the right object: with the
    // cache the owner comes from there, and without it, in the last case, there is none. Where
    // both sources answer, the reference gives Line and the cache gives Pump, and Line is
    // expected.
    const Case cases[] = {
        {"an ObjectType first, then the Object", listed({call_owner_reference(false, call_owner_pump_type, 4), call_owner_reference(false, call_owner_pump, 1)}),
         nullptr, call_owner_pump},
        {"forward references only, cached parent", listed({call_owner_reference(true, call_owner_pump, 1)}), &with_parent, call_owner_pump},
        {"still browsing, cached parent", nodes::ReferencesNotYet{}, &with_parent, call_owner_pump},
        {"the references win over the cache", listed({call_owner_reference(false, line, 1)}), &with_parent, line},
        {"failed, nothing cached", nodes::ReferencesFailed{"BadNodeIdUnknown"}, nullptr, std::nullopt},
        {"cached, but not as a Method", nodes::ReferencesNotYet{}, &cached_as_variable, std::nullopt},
        {"never seen in the explorer", listed({call_owner_reference(true, call_owner_pump, 1)}), nullptr, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(opc_ui::call::method_owner(c.conn, call_owner_start, c.references), c.owner) << c.name;
}

TEST(MethodOwner, ExplanationWithoutAnOwner) {
    EXPECT_EQ(opc_ui::call::owner_missing_title("Start"), "Call Start");
    EXPECT_EQ(opc_ui::call::owner_missing_text(nodes::ReferencesNotYet{}), "Finding the object this method belongs to.");
    // An empty list and a failed browse share one sentence, and the failure's own text does not
    // appear in it. Both elements must have the type ReferencesState, since a braced list in a
    // range-for deduces a single type.
    for (const auto& done : {listed({}), nodes::ReferencesState{nodes::ReferencesFailed{"BadTimeout"}}})
        EXPECT_EQ(opc_ui::call::owner_missing_text(done), "The object this method belongs to is not among its references.");
}

}  // namespace
