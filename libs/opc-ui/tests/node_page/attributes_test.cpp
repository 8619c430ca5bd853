// The value body's pieces: the sampling interval's text, the access level texts and the rights a
// session lacks; in the harness, the properties section that only rows open and the type body's
// counted and uncounted children.
#include "screen_lines.hpp"

#include <opc_ui/node_page/inspector.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using opc_ui::nodes::TextPart;
using opc_ui::nodes::TextStyle;
using tessel_ui::Rect;

// Drops the styles and joins the texts, so a test can compare the whole line without depending on
// where the parts are split.
std::string joined_parts(const std::vector<TextPart>& parts) {
    std::string out;
    for (const TextPart& p : parts) out += p.text;
    return out;
}

// Zero, negative and NaN intervals share one wording. NaN needs care because its comparisons are
// false, so a plain `interval <= 0` would let it through to the number format.
TEST(NodeViewAttributes, TheSamplingIntervalOrAsFastAsTheServerCan) {
    const double fastest[] = {0, -1, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()};
    for (const double interval : fastest) {
        const auto parts = opc_ui::node_page::sampling_parts(interval);
        // Must stop the test on failure, as the next two lines index both parts.
        ASSERT_EQ(parts.size(), 2u) << interval;
        EXPECT_EQ(parts[0], (TextPart{"0 ", TextStyle::Plain})) << interval;
        EXPECT_EQ(parts[1], (TextPart{"as fast as the server can", TextStyle::Muted})) << interval;
    }
    EXPECT_EQ(opc_ui::node_page::sampling_parts(250.5), (std::vector<TextPart>{{"250.5 ms", TextStyle::Plain}}));
}

// The byte is written in hex and followed by the names of its set bits, lowest bit first. 0x80 has
// no name, so it reads "none" although the byte is not zero.
TEST(NodeViewAttributes, AccessLevelsAndTheRightsTheSessionLacks) {
    const std::pair<std::uint8_t, const char*> levels[] = {
        {0x00, "0x00 none"}, {0x03, "0x03 CurrentRead, CurrentWrite"}, {0x80, "0x80 none"}, {0x7F, "0x7F CurrentRead, "
        "CurrentWrite, HistoryRead, HistoryWrite, SemanticChange, StatusWrite, TimestampWrite"}};
    for (const auto& [level, text] : levels) {
        const auto parts = opc_ui::node_page::access_parts(level);
        EXPECT_EQ(joined_parts(parts), text);
        EXPECT_EQ(parts.back().style, TextStyle::Muted) << "the names";
    }
    // Withheld rights are the node's bits that the user's level lacks: 0x03 without 0x01 leaves
    // 0x02, CurrentWrite. 0x05 against 0x07 leaves nothing, but the levels differ, so the text is
    // "none". Equal levels give no text at all.
    EXPECT_EQ(opc_ui::node_page::withheld_access(0x03, 0x01), "CurrentWrite");
    EXPECT_EQ(opc_ui::node_page::withheld_access(0x05, 0x07), "none") << "more for the user, nothing withheld";
    EXPECT_EQ(opc_ui::node_page::withheld_access(0x03, 0x03), std::nullopt);
}

// Owns what the body functions read. The tests pass pointers and references to these members into
// the frame, so a Body has to live until its frame has been drawn.
struct Body {
    tessel_ui::testing::Harness h{{.display = {500, 900}}};
    opc_ui::views::NotationTexts texts{"i=2253", "i=2253", "/Objects/Server"};
    opc_ui::nodes::NodeSummary node;
    opc_ui::views::ValueRecord record;
    opc_ui::views::ValueReading reading;
    opc_ui::operations::OperationState ops;
    opc_ui::live::ConnSnapshot conn;

    Body() {
        node.node_class = opc_ui::nodes::EngineClass::Object;  // an Object: no write editor in the way
        // This and the historizing flag are set for both bodies of the properties test, to show
        // that they do not open the section by themselves.
        node.min_sampling = 100;
        node.historizing = true;
    }
    // The screen text comes without the spaces inside a line, which is why the expected strings
    // read like "Minimumsampling100ms".
    std::string screen() const { return opc_ui_test::screen_text(h); }
};

// Without a unit row the sampling minimum and the historizing flag stay hidden, though both are
// set. With one, the section appears and shows them too, with the type name beside its heading.
TEST(NodeViewAttributes, OnlyPropertyRowsOpenThePropertiesSection) {
    Body without;
    without.h.frame([&](tessel_ui::Ui& ui) {
        opc_ui::node_page::attributes_body(ui, {0, &without.texts, opc_ui::proto::Notation::Index, &without.node,
                                                   &without.record, &without.reading},
                                              without.ops, without.conn);
    });
    const std::string bare = without.screen();
    for (const char* absent : {"Properties", "Minimumsampling", "Historizing"}) EXPECT_EQ(bare.find(absent), std::string::npos) << bare;

    Body with;
    with.node.unit_rows = {{{{"°C", TextStyle::Plain}}, "EngineeringUnits"}};
    with.node.type_definition = "AnalogItemType";
    with.h.frame([&](tessel_ui::Ui& ui) {
        opc_ui::node_page::attributes_body(ui, {0, &with.texts, opc_ui::proto::Notation::Index, &with.node, &with.record,
                                                   &with.reading},
                                              with.ops, with.conn);
    });
    const std::string full = with.screen();
    // Each expected string spans a label and its value, so it also checks that the two stand on
    // the same line.
    for (const char* shown : {"PropertiesAnalogItemType", "EngineeringUnits°C", "Minimumsampling100ms", "Historizingtrue"})
        EXPECT_NE(full.find(shown), std::string::npos) << shown << "\n" << full;
}

// An unknown count shows a dash, while a counted zero shows "0", so a reader can tell "not
// counted" from "no children".
TEST(NodeViewAttributes, TheTypeBodyCountsChildrenOnlyWhenTheyWereCounted) {
    const std::pair<std::optional<std::uint32_t>, const char*> cases[] = {
        {std::nullopt, "Children\u2014"}, {0u, "Children0"}, {12u, "Children12"}};
    for (const auto& [children, expected] : cases) {
        Body b;
        b.node.children = children;
        b.node.description = "The plant's dosing unit.";
        b.h.frame([&](tessel_ui::Ui& ui) {
            opc_ui::node_page::node_type_body(ui, 0, b.texts, opc_ui::proto::Notation::Path, b.node);
        });
        const std::string shown = b.screen();
        // The line break closes the number. Without it "Children12" would also be found in
        // "Children120".
        EXPECT_NE(shown.find(std::string(expected) + "\n"), std::string::npos) << shown;
        // The type definition is left unset in these cases, and it gets the same dash as an
        // unknown count.
        EXPECT_NE(shown.find("TypeDefinition\u2014"), std::string::npos) << shown;
        EXPECT_NE(shown.find("Theplant'sdosingunit."), std::string::npos) << shown;
        EXPECT_EQ(shown.find("Index0"), std::string::npos) << "no namespace hint in namespace 0";
    }
}

}  // namespace
