// The attributes pane in the headless harness over fixture nodes: a Variable with a value, status,
// timestamps and access levels, an Object and a Method; its count header, its side panel's title
// and body, the "Read again" action and the selection after a re-read with fewer rows.
#include "screen_lines.hpp"

#include <opc_ui/node_page/inspector.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using opc_ui::nodes::AttrRow;
using opc_ui::nodes::TextStyle;
using opc_ui::node_page::NodeViewState;
using tessel_ui::Rect;

// Draws the attributes pane from plain structs that a test may change between frames.
// InspectorPane owns the harness, the node, its value and the action queue, and body() wraps them
// in one callback that serves plain frames and clicks alike. A test changes fields or calls
// as_object, draws, and then reads the screen text, the selection in state or the queued actions.
// Nothing here empties the queue, so actions add up over the frames of a test.
constexpr std::int64_t server_ms = 1'767'000'000'000;

// The value becomes a single span in one style. The id is the OPC UA attribute number, such as 13
// for Value, and is passed apart from the name, so the two have to be kept in step by the caller.
AttrRow attr_row(std::uint8_t id, std::string name, std::string value, TextStyle style = TextStyle::Plain) {
    return AttrRow{std::move(name), {{std::move(value), style}}, "", std::nullopt, id};
}

struct InspectorPane {
    tessel_ui::testing::Harness h;
    opc_ui::live::ConnSnapshot conn;
    opc_ui::nodes::NodeSummary node;
    opc_ui::views::ValueRecord record;
    opc_ui::views::ValueReading reading;
    opc_ui::operations::OperationState ops;
    std::vector<opc_ui::action::UiAction> queue;
    NodeViewState state;
    bool with_value = true;

    InspectorPane() {
        conn.id = "plc";
        // A node's namespace index counts from 0 in this list, so index 2 is "urn:plant". That is
        // how the pane, drawn in Uri notation, gets "nsu=urn:plant;s=Dosing.Setpoint" from the
        // node id below.
        conn.namespaces = std::make_shared<const std::vector<std::string>>(
            std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:local", "urn:plant"});
        node.node_id = {2, std::string("Dosing.Setpoint")};
        node.name = "Setpoint";
        node.node_class = opc_ui::nodes::EngineClass::Variable;
        node.attribute_count = 4;
        node.read_ms = 3.5;
        node.rows = {attr_row(1, "NodeId", "ns=2;s=Dosing.Setpoint"), attr_row(2, "NodeClass", "Variable", TextStyle::Literal),
                     attr_row(13, "Value", "1.5", TextStyle::Number), attr_row(17, "AccessLevel", "0x03")};
        node.access_known = true;
        // The two levels differ on purpose: 0x03 is CurrentRead and CurrentWrite, 0x01 is
        // CurrentRead alone. The bit left over, 0x02, is the CurrentWrite named in the sentence
        // about the node allowing more than the session may do.
        node.access_level = 0x03;
        node.user_access_level = 0x01;
        node.data_type = "Double";
        record.node = node.node_id;
        record.value = opc_core::Value{opc_core::Variant{1.5}};
        record.display_name = "Setpoint";
        reading.status = 0;
        reading.server_ms = server_ms;
        reading.source_ms = server_ms;
    }
    // Turns the variable into a node of any class without a value, not just an Object. The number
    // is cast to EngineClass, where 3 is Method; the NodeClass of OPC UA itself uses 4 for that.
    // Call it before the draw whose result is checked.
    void as_object(std::uint8_t node_class) {
        with_value = false;
        node.node_class = static_cast<opc_ui::nodes::EngineClass>(node_class);
        node.access_known = false;
        // Keeps just the NodeId and NodeClass rows. attribute_count stays at 4, and the text of
        // the NodeClass row still says "Variable".
        node.rows.resize(2);
        node.type_definition = "PumpType";
    }
    std::function<void(tessel_ui::Ui&)> body() {
        // The callback keeps a pointer to this fixture and builds its input anew at each call, so
        // later changes to the fields show in the next frame. It must not outlive the fixture.
        return [this](tessel_ui::Ui& ui) {
            const opc_ui::node_page::NodeInspector in{&conn, &node,
                                                         with_value ? opc_ui::node_page::NodeValue{&record, &reading}
                                                                    : opc_ui::node_page::NodeValue{},
                                                         "ns=2;s=Dosing.Setpoint", opc_ui::proto::Notation::Uri};
            opc_ui::node_page::node_inspector(ui, queue, in, ops, state);
        };
    }
    void draw() { h.frame(body()); }
    std::vector<std::string> lines() const { return opc_ui_test::screen_lines(h); }
    bool reads(std::string_view part) const { return opc_ui_test::screen_reads(h, part); }
    std::string screen() const { return opc_ui_test::screen_text(h); }
};

TEST(NodeViewInspector, AVariableShowsItsValueAccessAndWriteEditor) {
    InspectorPane p;
    p.draw();
    const std::string header = opc_ui_test::squeezed(p.h.text_in(p.h.rect("count-header")));
    EXPECT_TRUE(header.starts_with("4attributesoneRead,4ReadValueIds\u00b73.5msReadagain")) << header;
    EXPECT_TRUE(p.reads("nsu=urn:plant;s=Dosing.Setpoint")) << p.screen();
    EXPECT_TRUE(p.reads("StatusCodeGood0x00000000")) << p.screen();
    EXPECT_TRUE(p.reads("AccessLevel0x03CurrentRead,CurrentWrite")) << p.screen();
    EXPECT_TRUE(p.reads("UserAccessLevel0x01CurrentRead")) << p.screen();
    EXPECT_TRUE(p.reads("Thenodeallowsmorethanthissessionmaydo:CurrentWrite.")) << p.screen();
    EXPECT_TRUE(p.reads("ReadwithMaxAge0")) << p.screen();
    EXPECT_TRUE(p.reads("Index2comesfromtheserver'sNamespaceArray")) << p.screen();
    EXPECT_TRUE(p.h.item("write-reading").has_value()) << "a variable gets the write editor, asking for its facts";
}

struct ClassCase {
    std::uint8_t node_class;
    const char* title;
};

TEST(NodeViewInspector, ANodeWithoutAValueShowsItsClassAndTypeFacts) {
    for (const ClassCase c : {ClassCase{1, "Object"}, ClassCase{3, "Method"}}) {
        InspectorPane p;
        p.as_object(c.node_class);
        p.draw();
        const auto all = p.lines();
        // The kept NodeClass row ends in "Variable", so it cannot satisfy this search for "Object"
        // or "Method".
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const auto& l) { return l.ends_with(c.title); }))
            << "the panel's title\n" << p.screen();
        EXPECT_FALSE(p.reads("DataValue")) << p.screen();
        EXPECT_TRUE(p.reads("TypeDefinitionPumpType")) << p.screen();
        EXPECT_TRUE(p.reads("Children\u2014")) << "never counted";
        EXPECT_FALSE(p.reads("Write") || p.h.item("write-reading").has_value()) << c.title << " never gets the write editor";
    }
}

TEST(NodeViewInspector, EachClickOnReadAgainQueuesOneForcedRead) {
    InspectorPane p;
    p.draw();
    const Rect button = p.h.rect("Read again");
    for (int click = 1; click <= 2; ++click) {
        p.h.click(button.centre(), p.body());
        // The exact size checks two things: each click adds one action, and frames drawn without a
        // click add none. After the second click the queue holds 2, with the newest at the back.
        ASSERT_EQ(p.queue.size(), static_cast<std::size_t>(click));
        const auto* read = std::get_if<opc_ui::action::ReadNodeDetails>(&p.queue.back());
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->refresh);
        EXPECT_EQ(read->conn, "plc");
        // The action carries the index form handed to the pane, although the pane displays the id
        // in Uri notation.
        EXPECT_EQ(read->node, "ns=2;s=Dosing.Setpoint");
    }
}

TEST(NodeViewInspector, ASelectionBeyondTheRowsFallsBackToTheLastRow) {
    InspectorPane p;
    // Index 3 is the last of the four rows the fixture starts with. Once as_object leaves two
    // rows, drawing writes the corrected index back into state: 3 becomes 1.
    p.state.selected_attribute = 3;
    p.as_object(1);
    p.draw();
    EXPECT_EQ(p.state.selected_attribute, 1u);
    // With no rows there is no last one, and size minus one would wrap round in unsigned
    // arithmetic, so the index has to settle at 0.
    p.node.rows.clear();
    p.draw();
    EXPECT_EQ(p.state.selected_attribute, 0u);
    // The 0 follows the rows, as attribute_count is still 4 here.
    EXPECT_EQ(opc_ui_test::squeezed(p.h.text_in(p.h.rect("count-header"))).substr(0, 11), "0attributes");
}

}  // namespace
