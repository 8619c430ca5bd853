// The references pane's rows for a Browse answer of a pump object: the column texts and class icons,
// the selection kept inside the list, and the node page a click on a row queues.
#include <opc_ui/node_page/references_pane.hpp>

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using opc_core::NodeId;
using opc_ui::proto::Notation;
namespace icons = tessel_ui::icons;

opc_ui::live::ConnSnapshot refs_rows_conn() {
    opc_ui::live::ConnSnapshot conn;
    conn.id = "plant";
    conn.namespaces = std::make_shared<const std::vector<std::string>>(
        std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:local", "urn:plant"});
    return conn;
}

opc_ui::node_page::ReferenceRow refs_row_reference(std::string type, bool forward, NodeId target, std::string name,
                                       std::uint8_t node_class) {
    opc_ui::node_page::ReferenceRow r;
    r.reference_type = std::move(type);
    r.is_forward = forward;
    r.node = std::move(target);
    r.display_name.text = std::move(name);
    r.node_class = static_cast<opc_engine::engine::shared::NodeClass>(node_class);
    return r;
}

// A pump's references in browse order: its parent folder (inverse, namespace 0), a speed variable,
// a start method, its type and a data type, a view and a target of unknown class.
const std::vector<opc_ui::node_page::ReferenceRow> pump_refs{
    refs_row_reference("Organizes", false, NodeId{0, std::uint32_t{85}}, "Objects", 1),
    refs_row_reference("HasComponent", true, NodeId{2, std::string("Pump.Speed")}, "Speed", 2),
    refs_row_reference("HasComponent", true, NodeId{2, std::string("Pump.Start")}, "Start", 3),
    refs_row_reference("HasTypeDefinition", true, NodeId{2, std::uint32_t{1001}}, "PumpType", 4),
    refs_row_reference("HasEncoding", true, NodeId{1, std::uint32_t{5}}, "Flow", 7),
    refs_row_reference("Organizes", false, NodeId{2, std::string("Ops")}, "Operations", 8),
    refs_row_reference("HasNotifier", true, NodeId{2, std::uint32_t{9}}, "Odd", 0),
};

TEST(ReferencesPaneRows, ColumnsOfEachReference) {
    struct Case {
        std::size_t row;
        const char* direction;
        std::string_view glyph;
        const char* target;
        const char* node;
        const char* node_class;
    };
    const Case cases[] = {
        {0, "inverse", icons::box, "      Objects", "i=85", "Object"},
        {1, "forward", icons::tag, "      Speed", "ns=2;s=Pump.Speed", "Variable"},
        {2, "forward", icons::function_square, "      Start", "ns=2;s=Pump.Start", "Method"},
        {3, "forward", icons::layers_3, "      PumpType", "ns=2;i=1001", "ObjectType"},
        {4, "forward", icons::curly_braces, "      Flow", "ns=1;i=5", "DataType"},
        {5, "inverse", icons::eye, "      Operations", "ns=2;s=Ops", "View"},
        {6, "forward", icons::box, "      Odd", "ns=2;i=9", "Unspecified"},
    };
    const auto conn = refs_rows_conn();
    for (const Case& c : cases) {
        const auto cells = opc_ui::node_page::reference_row(conn, pump_refs[c.row], Notation::Index);
        SCOPED_TRACE(c.target);
        EXPECT_EQ(cells.reference, pump_refs[c.row].reference_type);
        EXPECT_EQ(cells.direction, c.direction);
        EXPECT_EQ(cells.class_glyph, c.glyph);
        EXPECT_EQ(cells.target, c.target);
        EXPECT_EQ(cells.node, c.node);
        EXPECT_EQ(cells.node_class, c.node_class);
    }
    for (const opc_ui::nodes::EngineClass type_class : {opc_ui::nodes::EngineClass::ObjectType, opc_ui::nodes::EngineClass::VariableType, opc_ui::nodes::EngineClass::ReferenceType})
        EXPECT_EQ(opc_ui::node_page::reference_class_glyph(type_class), icons::layers_3) << int(type_class);
}

TEST(ReferencesPaneRows, NotationChangesOnlyTheNodeColumn) {
    const auto conn = refs_rows_conn();
    const auto by_index = opc_ui::node_page::reference_row(conn, pump_refs[1], Notation::Index);
    const auto by_uri = opc_ui::node_page::reference_row(conn, pump_refs[1], Notation::Uri);
    EXPECT_EQ(by_uri.node, "nsu=urn:plant;s=Pump.Speed");
    EXPECT_EQ(by_uri.reference, by_index.reference);
    EXPECT_EQ(by_uri.target, by_index.target);
    EXPECT_EQ(by_uri.node_class, by_index.node_class);
}

TEST(ReferencesPaneRows, SelectionStaysInsideTheList) {
    struct Case {
        std::size_t selected, count, kept;
    };
    const Case cases[] = {{0, 0, 0}, {5, 0, 0}, {3, 7, 3}, {6, 7, 6}, {9, 7, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(opc_ui::node_page::clamp_reference_selection(c.selected, c.count), c.kept) << c.selected << " of " << c.count;
}

TEST(ReferencesPaneRows, AClickOpensTheTargetByItsIndexForm) {
    const auto conn = refs_rows_conn();
    struct Case {
        std::size_t clicked;
        const char* node;
    };
    const Case cases[] = {{0, "i=85"}, {1, "ns=2;s=Pump.Speed"}, {4, "ns=1;i=5"}};
    for (const Case& c : cases) {
        const auto queued = opc_ui::node_page::open_reference_target(conn, pump_refs, c.clicked);
        ASSERT_TRUE(queued.has_value()) << c.node;
        const auto* open = std::get_if<opc_ui::action::OpenView>(&*queued);
        ASSERT_NE(open, nullptr) << c.node;
        EXPECT_EQ(open->view, (opc_ui::state::ViewKey{opc_ui::state::ViewKey::Node{"plant", c.node}}));
    }
    EXPECT_FALSE(opc_ui::node_page::open_reference_target(conn, pump_refs, pump_refs.size()).has_value());
    EXPECT_FALSE(opc_ui::node_page::open_reference_target(conn, {}, 0).has_value()) << "an empty list opens nothing";
}

}  // namespace
