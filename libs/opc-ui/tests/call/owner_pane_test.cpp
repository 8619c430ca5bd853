// The method pane in the headless harness: with an owner it hands the object, the method and the
// method's name to the call panel and shows nothing else; without one it explains, by how far the
// browse got, why there is no call to show.
#include "screen_lines.hpp"

#include <opc_ui/call/panel.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using opc_core::NodeId;
using tessel_ui::Rect;
namespace nodes = opc_ui::nodes;
using Row = opc_engine::engine::shared::ReferenceRow;

// A Pane holds the two sources an owner can come from, the connection's cached address space and
// the state of the method's references, and each test fills one or neither before drawing. The
// panel callback stands in for the real call panel: it records the target it was given and
// reserves an item without text. So a test can tell the two outcomes apart, a recorded target with
// an empty screen, or no target and an explanation.
const NodeId owner_start{2, std::string("Pump.Start")};
const NodeId owner_pump{2, std::string("Pump")};
const NodeId owner_pump_type{2, std::uint32_t{1001}};

// Each row is a HasComponent reference, so the pane can tell rows apart only by direction, node
// and class. The class is given as the engine's number and cast without a check. With forward
// false the row leads back from the method to a node that refers to it, which is the direction an
// owner is found in.
Row reference(bool forward, NodeId target, std::uint8_t node_class) {
    Row r;
    r.reference_type = "HasComponent";
    r.is_forward = forward;
    r.node = std::move(target);
    r.node_class = static_cast<opc_engine::engine::shared::NodeClass>(node_class);
    return r;
}

struct Pane {
    tessel_ui::testing::Harness h{{.display = {900, 500}}};
    opc_ui::live::Snapshot snapshot;
    nodes::ReferencesState references = nodes::ReferencesNotYet{};
    // Grows by one entry for each frame in which the pane has an owner, so a size of 1 after one
    // draw also shows that the panel was not called twice.
    std::vector<opc_ui::call::MethodTarget> called;  // what the call panel was given, frame by frame

    Pane() {
        snapshot.connections.emplace_back();
        snapshot.connections[0].id = "plant";
    }
    // The explorer has seen the pump with its Start method.
    void cache_parent() {
        auto index = std::make_shared<opc_ui::address_space::NodeIndex>();
        // The lookup needs both entries: the pump must list the method as a child, and the
        // method's own entry must say that it is a Method.
        index->nodes[owner_pump].children = {owner_start};
        index->nodes[owner_start].node_class = opc_ui::nodes::EngineClass::Method;
        snapshot.connections[0].node_index = index;
    }
    void draw() {
        h.frame([&](tessel_ui::Ui& ui) {
            opc_ui::call::method_owner_pane(ui, {&snapshot, "plant", &owner_start, "Start", &references},
                                     [&](tessel_ui::Ui& panel, const opc_ui::call::MethodTarget& target) {
                                         called.push_back(target);
                                         // Leaves an item that can be found by its id but adds no
                                         // text, so any text on the screen comes from the pane
                                         // itself.
                                         panel.allocate({200, 40}, tessel_ui::Sense::Hover, "call-panel");
                                     });
        });
    }
    // Everything read on the pane, the lines joined (the explanation wraps).
    std::string screen() const { return opc_ui_test::screen_joined(h); }
};

TEST(NodeOwnerPane, AnOwnerFromTheReferencesOpensTheCallPanel) {
    Pane p;
    // The type's row comes first on purpose: taking the first inverse reference would give the
    // wrong owner.
    p.references = nodes::ReferencesList{{reference(false, owner_pump_type, 4), reference(false, owner_pump, 1)}};
    p.draw();
    ASSERT_EQ(p.called.size(), 1u);
    EXPECT_EQ(p.called[0].conn, "plant");
    EXPECT_EQ(p.called[0].owner, owner_pump) << "the Object, not the ObjectType before it";
    EXPECT_EQ(p.called[0].method, owner_start);
    EXPECT_EQ(p.called[0].method_name, "Start");
    EXPECT_TRUE(p.h.item("call-panel").has_value());
    EXPECT_EQ(p.screen(), "") << "no explanation beside the panel";
}

// The references are still ReferencesNotYet here, so the owner can only come from the cache.
TEST(NodeOwnerPane, ACachedParentOpensTheCallPanelBeforeTheBrowseEnds) {
    Pane p;
    p.cache_parent();
    p.draw();
    ASSERT_EQ(p.called.size(), 1u);
    EXPECT_EQ(p.called[0].owner, owner_pump);
}

TEST(NodeOwnerPane, WithoutAnOwnerItSaysWhy) {
    struct Case {
        const char* what;
        nodes::ReferencesState references;
        const char* text;
    };
    // A failed browse and a finished one without an owner read the same, and the status
    // "Bad_NodeIdUnknown" is not shown. The last case does list the pump, but as a forward
    // reference, which does not make it the owner.
    const Case cases[] = {
        {"browsing", nodes::ReferencesNotYet{}, "CallStartFindingtheobjectthismethodbelongsto."},
        {"failed", nodes::ReferencesFailed{"Bad_NodeIdUnknown"},
         "CallStartTheobjectthismethodbelongstoisnotamongitsreferences."},
        {"forward references only", nodes::ReferencesList{{reference(true, owner_pump, 1)}},
         "CallStartTheobjectthismethodbelongstoisnotamongitsreferences."},
    };
    for (const Case& c : cases) {
        Pane p;
        p.references = c.references;
        p.draw();
        EXPECT_TRUE(p.called.empty()) << c.what;
        EXPECT_EQ(p.screen(), c.text) << c.what;
    }
}

TEST(NodeOwnerPane, AConnectionThatIsGoneLeavesOnlyTheReferences) {
    Pane p;
    p.cache_parent();
    // The cache still knows the owner, but under a connection id that is no longer the one asked
    // for. The pane then falls back to the references, which have not arrived, and says that it is
    // still looking.
    p.snapshot.connections[0].id = "other";
    p.draw();
    EXPECT_TRUE(p.called.empty());
    EXPECT_EQ(p.screen(), "CallStartFindingtheobjectthismethodbelongsto.");
}

}  // namespace
