// The DataValue block in the headless harness: the value, the StatusCode in its severity's colour
// (also for codes the table does not hold), the clock skew note and hint around the limits, and
// the status hint of a value that is not Good, the value's colour, and the value's encoding as a
// Variant (none for a value past the encoder's limits).
#include "screen_lines.hpp"

#include <opc_ui/views/data_value_view.hpp>

#include <tessel_ui_testing/harness.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using opc_ui::views::ValueReading;
using tessel_ui::Rect;

constexpr std::int64_t data_value_server_ms = 1'767'000'000'000;  // 2025-12-29 09:20:00 UTC

// One DataValue block on a screen of its own. Tests change `record` and `reading` first and then
// call draw(); the reading helpers look only at what the last frame showed.
struct DataValueScreen {
    tessel_ui::testing::Harness h{{.display = {900, 700}}};
    opc_ui::views::ValueRecord record;
    ValueReading reading;

    DataValueScreen() {
        record.value = opc_core::Value{opc_core::Variant{21.5}};
        record.unit = "\u00b0C";
        reading.server_ms = data_value_server_ms;
        // Both clocks agree at the start, so there is no skew note or clock hint unless a test
        // moves one of them.
        reading.source_ms = data_value_server_ms;
    }
    void draw() {
        h.frame([&](tessel_ui::Ui& ui) { opc_ui::views::data_value_view(ui, record, reading); });
    }
    std::vector<std::string> lines() const { return opc_ui_test::screen_lines(h); }
    // Gives the first line with this start, or an empty string if there is none. A missing row
    // therefore shows up as a failed comparison with the expected text.
    std::string line_starting(std::string_view start) const {
        for (const auto& l : lines())
            if (l.starts_with(start)) return l;
        return "";
    }
    std::string joined(const Rect& area) const {
        std::string out;
        // Joins the lines without breaks or blanks, so a hint can be compared as one string
        // however it wraps.
        for (const auto& l : h.text_lines_in(area)) out += opc_ui_test::squeezed(l);
        return out;
    }
    bool reads(std::string_view part) const { return opc_ui_test::screen_reads(h, part); }
};

struct SkewCase {
    // Source time minus server time: a positive value means the device's clock is ahead, a
    // negative one that it is behind.
    std::int64_t skew_ms;
    const char* note;  // empty: none
    bool warning;
    const char* clock_hint;  // the hint's direction, empty: no hint
};

TEST(NodeViewDataValue, TheSourceClockNoteAndHintAroundTheirLimits) {
    // Both limits are exclusive and apply to the size of the skew in either direction. At 500 ms
    // there is no note, at 501 there is one. 2000 and 2001 both read +2.0s, but only the second is
    // a warning and brings the hint. -3456 is rounded to one decimal, -3.5s.
    const SkewCase cases[] = {
        {0, "", false, ""},
        {500, "", false, ""},
        {-500, "", false, ""},
        {501, "+0.5s", false, ""},
        {2000, "+2.0s", false, ""},
        {2001, "+2.0s", true, "aheadof"},
        {-3456, "-3.5s", true, "behind"},
    };
    for (const SkewCase& c : cases) {
        const auto note = opc_ui::views::skew_note(c.skew_ms);
        // The note must exist exactly when the case names one. Stopping here keeps a wrong answer
        // from being drawn and compared further.
        ASSERT_EQ(note.has_value(), *c.note != 0) << c.skew_ms;
        if (note) {
            EXPECT_EQ(opc_ui_test::squeezed(note->text), c.note) << c.skew_ms;
            EXPECT_EQ(note->warning, c.warning) << c.skew_ms;
        }
        DataValueScreen s;
        s.reading.source_ms = data_value_server_ms + c.skew_ms;
        s.draw();
        EXPECT_EQ(s.line_starting("SourceTimestamp").ends_with(c.note), true) << s.line_starting("SourceTimestamp");
        // The hint appears only with a warning, so a note between the two limits, such as +0.5s,
        // must leave it out.
        EXPECT_EQ(s.reads("Thedeviceclockis"), *c.clock_hint != 0) << c.skew_ms;
        if (*c.clock_hint) {
            EXPECT_TRUE(s.reads(c.clock_hint)) << c.skew_ms;
        }
    }
}

TEST(NodeViewDataValue, ALastChangeAgeExplainsTheStatusAndSilencesTheClockHint) {
    DataValueScreen s;
    s.reading.status = 0x408F0000;
    // Ten seconds behind is well past the 2 s limit, so the clock hint would show if the last
    // change age did not suppress it.
    s.reading.source_ms = data_value_server_ms - 10'000;
    // 119'999 ms is one millisecond short of two minutes. Cut down it reads "1 min ago", whereas
    // rounding would give 2.
    s.reading.last_change_age_ms = 119'999;  // truncated: an age never reads older than it is
    s.draw();
    EXPECT_FALSE(s.reads("Thedeviceclockis"));
    const std::string hint = s.joined(s.h.rect("hint-line"));
    EXPECT_TRUE(hint.starts_with("Uncertain_NoCommunicationLastUsableValue:Communicationtothedatasourcehasfailed.")) << hint;
    EXPECT_TRUE(hint.ends_with("Lastchange1minago;thevalueisthelastonethegatewayhad.")) << hint;
}

struct StatusCase {
    std::uint32_t code;
    const char* row;    // the StatusCode row as read
    const char* hint;   // the start of the status hint, empty: none
    // Also the index into `tones` below, so the order good, warn, bad has to stay the same in both
    // places.
    int severity;       // 0 good, 1 uncertain, 2 bad
};

TEST(NodeViewDataValue, TheStatusRowAndHintFollowTheSeverity) {
    // The top two bits of a StatusCode hold its severity: 0x00 is good, 0x40 uncertain and 0x80
    // bad. The two FE codes have no name in the table, so the row builds one from the severity and
    // the full code, and the colour still follows those bits.
    const StatusCase cases[] = {
        {0x00000000, "StatusCodeGood0x00000000", "", 0},
        {0x80FE0000, "StatusCodeBad_0x80FE00000x80FE0000", "Bad_0x80FE0000:", 2},
        {0x40FE0000, "StatusCodeUncertain_0x40FE00000x40FE0000", "Uncertain_0x40FE0000:", 1},
        {0x80340000, "StatusCodeBad_NodeIdUnknown0x80340000", "Bad_NodeIdUnknown:", 2},
    };
    for (const StatusCase& c : cases) {
        DataValueScreen s;
        s.reading.status = c.code;
        s.draw();
        EXPECT_EQ(s.line_starting("StatusCode"), c.row);
        // The source and server times are equal in this test, so a hint line can come only from
        // the status and not from the clocks.
        EXPECT_EQ(s.h.item("hint-line").has_value(), *c.hint != 0) << c.row;
        if (*c.hint) {
            const std::string hint = s.joined(s.h.rect("hint-line"));
            EXPECT_TRUE(hint.starts_with(c.hint)) << hint;
        }
        // Above the hint (which is always red) only the StatusCode row's severity colour.
        const float rows_end = s.h.item("hint-line") ? s.h.rect("hint-line").min.y : 700;
        const auto& col = s.h.ctx().colours();
        const tessel_ui::Colour tones[] = {col.good, col.warn, col.bad};
        // Checks all three tones for each case: the expected one must be painted and the other two
        // must be missing, which catches a row drawn in two severities.
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ(tessel_ui::testing::painted_in(s.h, tones[t], Rect({0, 0}, {900, rows_end})), t == c.severity)
                << c.row << " tone " << t;
    }
}

TEST(NodeViewDataValue, TheValueRowShowsTheDisplayTextElseTheValueThenTheUnit) {
    DataValueScreen plain;
    plain.draw();
    EXPECT_EQ(plain.line_starting("Value"), "Value21.5\u00b0C");
    DataValueScreen shown;
    shown.record.display_text = "21.50";
    shown.reading.annotation = "(high)";
    shown.draw();
    // The display text replaces 21.5 completely, the annotation follows it, and the unit stays
    // last.
    EXPECT_EQ(shown.line_starting("Value"), "Value21.50(high)\u00b0C");
}

struct EncodedCase {
    opc_core::Value value;
    const char* line;  // the encoded value line as read
};

opc_core::Value nested_deeper_than_the_limit() {
    opc_core::Value nested{opc_core::Variant{true}};
    // Each turn wraps the value so far in one more Variant, which ends 40 levels deep around a
    // Boolean. The right side is built from the old value before the assignment replaces it.
    for (int i = 0; i < 40; ++i) nested = opc_core::Value{opc_core::Variant{opc_core::Box<opc_core::Value>{nested}}};
    return nested;
}

TEST(NodeViewDataValue, TheEncodedLineShowsTheVariantBytesAndWhatTheyMean) {
    using opc_core::Value;
    using opc_core::Variant;
    // The first byte is the type, and numbers follow with the lowest byte first. 0B is Double, and
    // 1.5 ends in F83F. 0C is String, then the length 4 and the letters of "pump". 84 is Int16 (4)
    // with the array bit (80), then the length 1 and the element 7. Null is the single byte 00.
    const EncodedCase cases[] = {
        {Value{Variant{1.5}}, "Variant0B000000000000F83F=Double1.5"},
        {Value{Variant{opc_core::NullableString{"pump"}}}, "Variant0C0400000070756D70=String\"pump\""},
        {Value{}, "Variant00=Null"},
        {Value{opc_core::VariantArray{opc_core::BuiltinType::Int16, std::vector<Variant>{Variant{std::int16_t{7}}}, std::nullopt}},
         "Variant84010000000700=Int16[]"},
    };
    for (const EncodedCase& c : cases) {
        DataValueScreen s;
        s.record.value = c.value;
        s.draw();
        // The rect read on the next line exists only if the line was drawn, so a missing one stops
        // the test with the case's text.
        ASSERT_TRUE(s.h.item("encoded-value").has_value()) << c.line;
        EXPECT_EQ(s.joined(s.h.rect("encoded-value")), opc_ui_test::squeezed(c.line));
    }
}

TEST(NodeViewDataValue, AValuePastTheEncoderLimitsHasNoEncodedLineAndNothingElseChanges) {
    DataValueScreen within;
    // Both screens show the same display text, so their value rows read alike although the values
    // differ. What is left to differ is the encoded line.
    within.record.display_text = "deep";
    within.record.value = opc_core::Value{opc_core::Variant{true}};
    within.draw();
    DataValueScreen past;
    past.record.display_text = "deep";
    past.record.value = nested_deeper_than_the_limit();
    past.draw();
    EXPECT_FALSE(past.h.item("encoded-value").has_value());
    std::vector<std::string> rest = within.lines();
    // Taking the encoded line out of the normal screen must give exactly the lines of the other
    // one, so no row may be lost, added or moved.
    std::erase_if(rest, [](const std::string& l) { return l.starts_with("Variant"); });
    EXPECT_EQ(past.lines(), rest);
}

TEST(NodeViewDataValue, ALongValueShowsItsFirstBytesAndTheCountOfTheRest) {
    DataValueScreen s;
    // The contents are one repeated byte, so the expected text can be built by counting.
    s.record.value = opc_core::Value{opc_core::Variant{opc_core::NullableByteString{std::vector<std::uint8_t>(300, 0xAB)}}};
    s.draw();
    const std::string line = s.joined(s.h.rect("encoded-value"));
    std::string expected = "Variant0F2C010000";  // ByteString, length 300
    // The type byte stands apart. The 64 bytes shown after it are the 4 of the length and the
    // first 60 of the contents.
    for (int i = 0; i < 60; ++i) expected += "AB";
    // 304 is the 4 length bytes plus all 300 content bytes, without the type byte. It counts the
    // shown bytes too.
    expected += "\u2026(304bytes)=ByteString";
    EXPECT_TRUE(line.starts_with(expected)) << line;
}

TEST(NodeViewDataValue, TheEncodedLineBreaksUnderItsBytesWhenTheRowIsNarrow) {
    // Only the encoded line would pass 240 px unwrapped; the other rows cut their values.
    DataValueScreen wide;
    wide.draw();
    tessel_ui::testing::Harness narrow_h{{.display = {240, 700}}};
    // Draws the same record and reading as the wide screen, so the window's width is the only
    // difference between the two.
    narrow_h.frame([&](tessel_ui::Ui& ui) { opc_ui::views::data_value_view(ui, wide.record, wide.reading); });
    const Rect one = wide.h.rect("encoded-value");
    const Rect two = narrow_h.rect("encoded-value");
    EXPECT_EQ(wide.h.text_lines_in(one).size(), 1u);
    const auto lines = narrow_h.text_lines_in(two);
    // Needs at least two lines before lines.back() can stand for the part that moved below the
    // bytes.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(opc_ui_test::squeezed(lines.back()), "Double21.5") << "the meaning stands under the bytes";
    EXPECT_LE(two.width(), 240.f) << "the bytes wrap inside the row";
    // Looks to the right of the 240 px window, where text that was laid out without wrapping would
    // be found.
    EXPECT_EQ(narrow_h.text_in(Rect({240, 0}, {2000, 700})), "") << "nothing runs past the window";
}

struct ToneCase {
    opc_core::Value value;
    std::uint32_t status;
    bool annotated;
    // Index into `tones` in the test below; both must keep the same order.
    int tone;  // 0 number, 1 keyword, 2 string, 3 muted, 4 warning, 5 bad
};

TEST(NodeViewDataValue, TheValueIsDrawnInTheColourOfItsStatusAndType) {
    using opc_core::Value;
    using opc_core::Variant;
    // Status goes before type: the same 21.5 has the number colour when Good, the warning colour
    // at 0x40000000 and the bad colour at 0x80340000. With a Good status the type decides, except
    // that an annotation gives the Int32 2 the keyword colour, as for a Boolean.
    const ToneCase cases[] = {
        {Value{Variant{21.5}}, 0, false, 0},
        {Value{Variant{std::int32_t{2}}}, 0, true, 1},
        {Value{Variant{true}}, 0, false, 1},
        {Value{Variant{opc_core::NullableString{"run"}}}, 0, false, 2},
        {Value{}, 0, false, 3},
        {Value{Variant{21.5}}, 0x40000000, false, 4},
        {Value{Variant{21.5}}, 0x80340000, false, 5},
    };
    for (const ToneCase& c : cases) {
        DataValueScreen s;
        s.record.value = c.value;
        // The unit stands in the same row as the value, so its colour would be counted with the
        // value's if it stayed.
        s.record.unit.clear();
        s.reading.status = c.status;
        if (c.annotated) s.reading.annotation = "(Running)";
        s.draw();
        const auto& col = s.h.ctx().colours();
        const tessel_ui::Colour tones[] = {col.code_number, col.code_keyword, col.code_string,
                                           col.text_muted,  col.warn,         col.bad};
        // The caption is secondary text; the value stands from 124 px in.
        const Rect row = s.h.rect("captioned-rule");  // the first row is the value's
        // Leaves out the caption's 124 px, because its colour says nothing about the value.
        const Rect value_part({row.min.x + 124, row.min.y}, {row.max.x, row.max.y});
        for (int t = 0; t < 6; ++t) {
            // The annotation is drawn muted next to its value, so the annotated case must show two
            // colours: keyword for the value and muted for "(Running)". Every other case must show
            // exactly one of the six.
            const bool muted_annotation = c.annotated && t == 3;
            EXPECT_EQ(tessel_ui::testing::painted_in(s.h, tones[t], value_part), t == c.tone || muted_annotation)
                << "case tone " << c.tone << " colour " << t;
        }
    }
}

}  // namespace
