/*
 * Pins what protocol_segments returns: one segment per protocol in a fixed order, each with its
 * label, its glyph, its kind as a number and an enabled flag taken from the caller's predicate. A
 * second test turns the glyphs off and expects the labels to stay.
 */
#include <halvex/protocol_segments.hpp>

#include <tessel_ui/form/protocol_row.hpp>
#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <string_view>

namespace {

using halvex::ProtocolKind;
using halvex::SegmentGlyph;

TEST(ProtocolSegments, EachProtocolByItsNameAndGlyphWithTheCallersRule) {
    const auto segments =
        halvex::protocol_segments(SegmentGlyph::Shown, [](ProtocolKind k) { return k != ProtocolKind::OpcUa; });
    struct Expected {
        std::string_view label;
        std::string_view glyph;
        bool enabled;
    };
    const Expected expected[] = {
        {"Modbus", tessel_ui::icons::activity, true},
        {"OPC UA", tessel_ui::icons::share_2, false},
        {"MQTT", tessel_ui::icons::radio_tower, true},
    };
    // Has to stop the test on a mismatch, because the loop indexes `expected` by the segments'
    // count and could read past its end.
    ASSERT_EQ(segments.size(), std::size(expected));
    for (std::size_t i = 0; i < segments.size(); ++i) {
        EXPECT_EQ(segments[i].label, expected[i].label) << i;
        EXPECT_EQ(segments[i].glyph, expected[i].glyph) << i;
        // Ties position to enum value: reordering the list or renumbering ProtocolKind fails here.
        EXPECT_EQ(segments[i].kind, i) << "the kind's own number";
        EXPECT_EQ(segments[i].enabled, expected[i].enabled) << i;
    }
}

TEST(ProtocolSegments, HiddenGlyphsLeaveTheNamesAlone) {
    for (const auto& s : halvex::protocol_segments(SegmentGlyph::Hidden, [](ProtocolKind) { return true; })) {
        EXPECT_TRUE(s.glyph.empty()) << s.label;
        EXPECT_FALSE(s.label.empty());
    }
}

}  // namespace
