// The node identity block in the headless harness: the three notations of a node from a
// connection's namespace array and node index, the chosen notation's tint, the namespace-index hint and the wrapping of a long identifier.
#include "screen_text.hpp"

#include <opc_ui/nodes/node_meta.hpp>
#include <opc_ui/views/node_identity.hpp>

#include <tessel_ui_testing/harness.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using opc_ui::proto::Notation;
using opc_ui::views::NotationTexts;
using tessel_ui::Rect;

// A URI's position in the vector is its namespace index, so index 2 is "urn:plant" and any index
// from 3 up has no URI. The node index knows just the Pump node, which is therefore the one node
// here with a browse path.
opc_ui::live::ConnSnapshot identity_plant() {
    opc_ui::live::ConnSnapshot conn;
    conn.id = "plc";
    conn.namespaces = std::make_shared<const std::vector<std::string>>(
        std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:local", "urn:plant"});
    auto index = std::make_shared<opc_ui::address_space::NodeIndex>();
    opc_ui::address_space::NodeSummary pump;
    // The steps begin below the Objects folder. The expected "/Objects/2:Plant/2:Pump" shows that
    // notation_texts puts "/Objects" in front and writes each step as index, colon, name.
    pump.path = std::vector<opc_ui::items::PathStep>{{"Plant", 2}, {"Pump", 2}};
    index->nodes[opc_core::NodeId{2, std::string("Pump")}] = pump;
    index->generation = 1;
    conn.node_index = index;
    return conn;
}

// A null nsu leaves the URI form of that case unchecked.
struct NotationCase {
    const char* name;
    opc_core::NodeId node;
    const char* ns;
    const char* nsu;
};

TEST(NodeViewIdentity, TheNotationsOfANode) {
    // The array holds three URIs, so index 7 cannot be resolved, and the URI notation falls back
    // to the same "ns=7" text as the index notation. For namespace 0 the index notation drops its
    // "ns=" prefix.
    const NotationCase cases[] = {
        {"namespace 0", {0, std::uint32_t{85}}, "i=85", nullptr},
        {"known URI", {2, std::string("Pump")}, "ns=2;s=Pump", "nsu=urn:plant;s=Pump"},
        {"index past the array", {7, std::string("Pump")}, "ns=7;s=Pump", "ns=7;s=Pump"},
    };
    const auto conn = identity_plant();
    for (const NotationCase& c : cases) {
        const NotationTexts texts = opc_ui::views::notation_texts(conn, c.node);
        EXPECT_EQ(texts.ns, c.ns) << c.name;
        if (c.nsu) {
            EXPECT_EQ(texts.nsu, c.nsu) << c.name;
        }
    }
    EXPECT_EQ(opc_ui::views::notation_texts(conn, {2, std::string("Pump")}).path, "/Objects/2:Plant/2:Pump");
}

// The numbers are positions in an enumeration and not the bit mask values of the OPC UA NodeClass,
// where Method is 4 and View is 128. Values past the last class, such as 9 and 255, share the
// title of 0.
TEST(NodeViewIdentity, NodeClassTitles) {
    const std::pair<std::uint8_t, const char*> cases[] = {
        {0, "Unspecified"}, {1, "Object"}, {2, "Variable"}, {3, "Method"}, {8, "View"}, {9, "Unspecified"},
        {255, "Unspecified"}};
    for (const auto& [index, name] : cases)
        EXPECT_EQ(opc_ui::nodes::class_name(static_cast<opc_ui::nodes::EngineClass>(index)), name) << int(index);
}

// The top and bottom of everything painted in `colour` in the last frame.
std::pair<float, float> painted_span(const tessel_ui::testing::Harness& h, tessel_ui::Colour colour) {
    // The limits start inverted. If nothing has the colour, or there is no draw data, top stays
    // above every real coordinate and bottom below, so a comparison with a row's edges fails
    // instead of passing by chance.
    float top = 1e9f, bottom = -1e9f;
    const ImDrawData* data = h.draw_data();
    for (int i = 0; data && i < data->CmdListsCount; ++i)
        for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
            if (v.col == colour.to_imgui()) {
                top = std::min(top, v.pos.y);
                bottom = std::max(bottom, v.pos.y);
            }
    return {top, bottom};
}

// One harness with the texts it draws. The texts are set directly and do not come from
// notation_texts, so a test can replace them before drawing. row and joined read what was drawn
// last, so draw has to run first.
struct IdentityScreen {
    tessel_ui::testing::Harness h{{.display = {420, 600}}};
    NotationTexts texts{"ns=2;s=Pump", "nsu=urn:plant;s=Pump", "/2:Plant/2:Pump"};

    void draw(std::uint16_t ns, Notation current) {
        h.frame([&](tessel_ui::Ui& ui) { opc_ui::views::node_identity(ui, ns, texts, current); });
    }
    std::string row(int i) const { return joined(h.rect("notation-row-" + std::to_string(i))); }
    // Joins the lines of an area from top to bottom with their spaces squeezed out. Expected
    // strings are therefore written without spaces, and a line break inside a text does not change
    // the result.
    std::string joined(const Rect& area) const {
        std::string out;
        for (const auto& l : h.text_lines_in(area)) out += opc_ui_test::squeezed(l);
        return out;
    }
};

TEST(NodeViewIdentity, EachNotationHasItsRowAndOnlyTheCurrentOneIsTinted) {
    // Each notation gets a fresh screen, so nothing painted for the previous one can count.
    for (const Notation current : {Notation::Index, Notation::Uri, Notation::Path}) {
        IdentityScreen s;
        s.draw(2, current);
        EXPECT_EQ(s.row(0), "Namespaceindexthissessionns=2;s=Pump");
        EXPECT_EQ(s.row(1), "NamespaceURIportablensu=urn:plant;s=Pump");
        EXPECT_EQ(s.row(2), "Browsepathreadable/2:Plant/2:Pump");
        // The numeric value of the notation is also the number of its row: the rows must stay in
        // the order of the enumeration.
        const Rect tinted = s.h.rect("notation-row-" + std::to_string(static_cast<int>(current)));
        // The span is taken over the whole frame, not just the current row. A tint on a second row
        // would stretch it beyond the expected edges and fail one of the two checks.
        const auto [top, bottom] = painted_span(s.h, s.h.ctx().colours().selection_soft);
        EXPECT_NEAR(top, tinted.min.y, 0.5) << "the tint covers the current row alone";
        EXPECT_NEAR(bottom, tinted.max.y, 0.5) << static_cast<int>(current);
    }
}

// Namespace 0 is the OPC UA namespace itself and has the same index on every server, while other
// indexes can differ between servers.
TEST(NodeViewIdentity, OnlyANamespaceOtherThan0GetsTheSessionHint) {
    IdentityScreen other;
    other.draw(3, Notation::Uri);
    ASSERT_TRUE(other.h.item("hint-line").has_value());
    // Six characters cover "Index" and a one-digit index; the wording after them is left open.
    EXPECT_EQ(other.joined(other.h.rect("hint-line")).substr(0, 6), "Index3");
    IdentityScreen zero;
    zero.texts = {"i=85", "i=85", "/Objects"};
    zero.draw(0, Notation::Index);
    EXPECT_FALSE(zero.h.item("hint-line").has_value());
}

TEST(NodeViewIdentity, ALongIdentifierWrapsAtAnyCharacterInsideThePanel) {
    IdentityScreen s;
    // Without a space in the identifier, wrapping at words would find no place to break 200
    // letters.
    s.texts.ns = "ns=2;s=" + std::string(200, 'x');
    s.draw(2, Notation::Index);
    const Rect r = s.h.rect("notation-row-0");
    EXPECT_EQ(r.width(), 420) << "the row keeps the panel's width";
    const auto lines = s.h.text_lines_in(r);
    ASSERT_GE(lines.size(), 3u) << "label line and at least two wrapped lines";
    std::string joined;
    for (std::size_t i = 1; i < lines.size(); ++i) joined += opc_ui_test::squeezed(lines[i]);
    EXPECT_EQ(joined, s.texts.ns) << "nothing lost to the wrap";
    // The sum is 52.35 px, and a row with a wrapped identifier has to be taller than that.
    EXPECT_GT(r.height(), 17.4f + 20.95f + 4 + 10) << "the row grows with its text";
}

}  // namespace
