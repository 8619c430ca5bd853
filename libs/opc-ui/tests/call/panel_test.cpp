// The method-call panel: its one request for a method's arguments per (connection, method), the
// states it hands the call view, the call view's id, and in the headless harness what it draws for
// each state and how it names the method and its object.
#include "call_view_fixture.hpp"
#include "screen_lines.hpp"

#include <opc_ui/call/panel.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace operations = opc_ui::operations;
using opc_core::NodeId;

// The tests play the part of the operation pass by hand: method_args puts a key into
// method_requests, and the test itself then clears the list or writes the outcome into
// method_facts. What is recorded there for a (connection, method) key decides the next answer, and
// any record at all stops a new request. Drawing the panel goes through the same OperationState,
// so a draw can ask for the arguments too, and later draws show whatever the test has put in
// since.
const NodeId panel_start = call_fixture::plant("Pump.Start");
const NodeId panel_pump = call_fixture::plant("Pump");

// Turns the state into a short text so that one comparison covers both the kind and the failure
// message. Whatever is not none, asked or failed is reported as "known".
std::string state_name(const opc_ui::call::ArgsState& state) {
    if (std::holds_alternative<opc_ui::call::ArgsNone>(state)) return "none";
    if (std::holds_alternative<opc_ui::call::ArgsAsked>(state)) return "asked";
    if (const auto* failed = std::get_if<opc_ui::call::ArgsFailed>(&state)) return "failed: " + failed->message;
    return "known";
}

TEST(MethodCallPanel, ArgumentsAskedOnceThenFailedOrKnown) {
    operations::OperationState o;
    const operations::NodeKey key{"plc", panel_start};
    EXPECT_EQ(state_name(opc_ui::call::method_args(o, key)), "asked");
    EXPECT_EQ(state_name(opc_ui::call::method_args(o, key)), "asked");
    EXPECT_EQ(o.method_requests, std::vector<operations::NodeKey>{key}) << "one pending read, no duplicate";

    o.method_requests.clear();  // the operation pass took it and sent the reads
    // With the request list empty, this record is what keeps the next call from asking again.
    o.method_facts[key] = operations::MethodPending{};
    EXPECT_EQ(state_name(opc_ui::call::method_args(o, key)), "asked");
    EXPECT_TRUE(o.method_requests.empty()) << "a read under way is not asked again";

    o.method_facts[key] = operations::MethodFailed{"BadNodeIdUnknown"};
    EXPECT_EQ(state_name(opc_ui::call::method_args(o, key)), "failed: BadNodeIdUnknown");
    EXPECT_TRUE(o.method_requests.empty()) << "a failed read is not retried by itself";

    o.method_facts[key] = call_fixture::backwash();
    // The known state holds a pointer to the facts and not a copy, so it must be used while those
    // facts are still in place.
    const opc_ui::call::ArgsState known = opc_ui::call::method_args(o, key);
    ASSERT_EQ(state_name(known), "known");
    EXPECT_EQ(std::get<const operations::MethodComplete*>(known)->inputs.size(), 2u);
}

TEST(MethodCallPanel, OneRecordPerConnectionAndMethod) {
    operations::OperationState o;
    (void)opc_ui::call::method_args(o, {"plc", panel_start});
    (void)opc_ui::call::method_args(o, {"plc", panel_start});  // a second panel of the same method
    (void)opc_ui::call::method_args(o, {"bench", panel_start});
    (void)opc_ui::call::method_args(o, {"plc", call_fixture::plant("Pump.Stop")});
    // Four calls leave three requests, in the order they were first asked. The repeated "plc" call
    // adds nothing, while the same method on "bench" is a request of its own.
    const std::vector<operations::NodeKey> asked{{"plc", panel_start}, {"bench", panel_start}, {"plc", call_fixture::plant("Pump.Stop")}};
    EXPECT_EQ(o.method_requests, asked);
}

// The id joins the connection and the NodeId's text, so the same method on two connections does
// not share one view id. In namespace 0 the text has no namespace part, as in "i=11492".
TEST(MethodCallPanel, EachConnectionAndMethodHasItsOwnViewId) {
    EXPECT_EQ(opc_ui::call::call_view_id("plc", panel_start), "call-view/plc/ns=2;s=Pump.Start");
    EXPECT_EQ(opc_ui::call::call_view_id("plc", NodeId{0, std::uint32_t{11492}}), "call-view/plc/i=11492");
    EXPECT_NE(opc_ui::call::call_view_id("plc", panel_start), opc_ui::call::call_view_id("bench", panel_start));
}

struct CallPanel {
    tessel_ui::testing::Harness h{{.display = {1000, 700}}};
    opc_ui::live::Snapshot snapshot;
    operations::OperationState o;
    // Both names start out empty, so the panel has to find something else to call the object and
    // the method until a test sets them.
    opc_ui::call::CallTarget target{"plc", panel_pump, panel_start, std::nullopt, std::nullopt};

    CallPanel() { snapshot.connections.push_back(call_fixture::plant_conn()); }
    void draw() {
        h.frame([&](tessel_ui::Ui& ui) { opc_ui::call::method_call_panel(ui, {&snapshot, &o}, target); });
    }
    std::string screen() const { return opc_ui_test::screen_joined(h); }
};

// One panel is drawn three times with the same state: first with nothing recorded, then with a
// failure, then with complete facts. Only the first draw makes a request, and the count is still 1
// at the end because nothing empties the list. The screen text is compared without blanks.
TEST(MethodCallPanel, DrawnForEachStateOfTheArguments) {
    CallPanel p;
    p.draw();
    EXPECT_NE(p.screen().find("Pump.Start"), std::string::npos) << "NodeId texts without names\n" << p.screen();
    EXPECT_TRUE(p.h.item("call-reading"));
    EXPECT_EQ(p.o.method_requests.size(), 1u);

    p.o.method_facts[{"plc", panel_start}] = operations::MethodFailed{"BadUserAccessDenied"};
    p.draw();
    EXPECT_NE(p.screen().find("Cannotreadthemethod.BadUserAccessDenied"), std::string::npos) << p.screen();

    p.target.object_name = "P-101";
    p.target.method_name = "Start";
    p.o.method_facts[{"plc", panel_start}] = call_fixture::backwash();
    p.draw();
    EXPECT_NE(p.screen().find("P-101.Start"), std::string::npos) << p.screen();
    EXPECT_TRUE(p.h.item("call-card"));
    EXPECT_FALSE(p.h.item("call-reading"));
    EXPECT_EQ(p.o.method_requests.size(), 1u) << "nothing asked again";
}

TEST(MethodCallPanel, NamesTheObjectFromTheCacheBesideTheGivenMethodName) {
    CallPanel p;
    auto index = std::make_shared<opc_ui::address_space::NodeIndex>();
    // Both nodes have a label in the cache, but only the method's name is given in the target. The
    // object's label is therefore used, and "Start pump" must give way to the given "Start".
    index->nodes[panel_pump].label = "Pump P-101";
    index->nodes[panel_start].label = "Start pump";
    p.snapshot.connections[0].node_index = index;
    p.target.method_name = "Start";
    p.o.method_facts[{"plc", panel_start}] = call_fixture::backwash();
    p.draw();
    EXPECT_NE(p.screen().find("PumpP-101.Start"), std::string::npos) << p.screen();
    EXPECT_EQ(p.screen().find("Startpump"), std::string::npos) << "the given method name goes first\n" << p.screen();
}

// The snapshot still holds its connection; only the target names another one. Without a match the
// panel must not leave a request that no connection could answer.
TEST(MethodCallPanel, AnUnknownConnectionDrawsAndAsksNothing) {
    CallPanel p;
    p.target.conn = "gone";
    p.draw();
    EXPECT_EQ(p.screen(), "");
    EXPECT_TRUE(p.o.method_requests.empty());
}

}  // namespace
