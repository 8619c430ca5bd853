// The pieces the byte inspectors and callouts share, drawn in the headless harness: the byte kinds
// and their colours, the legend, the detail row, the icon and label row in its two callout
// arrangements, and the paste field that parses on every edit.
#include "ua_session_chunks.hpp"

#include <opc_ui/decoder/page.hpp>
#include <opc_ui/trace/inspector_rows.hpp>
#include <opc_ui/views/rows.hpp>

#include <hvx_core/hex_text.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/hexview.hpp>
#include <tessel_ui_testing/harness.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace trace_inspector = opc_ui::trace;
namespace paste = opc_core::codec::paste;
namespace session = opc_ui_test::session;
using trace_inspector::ByteKind;
using tessel_ui::Rect;
using tessel_ui::Ui;

const tessel_ui::theme::Colours& dark = tessel_ui::theme::DARK;

TEST(ByteKinds, FollowTheFieldUnderEachByte) {
    paste::PasteState state;
    // Goes through the paste parser, so the fields carry the offsets an inspector would get for
    // pasted text.
    paste::parse_chunks(state, hvx_core::hex::spaced(session::read_response()), paste::own_text_sample);
    // Refers into the state's result, so the state must not be parsed again while m is in use.
    const auto& m = std::get<std::vector<paste::PastedMessage>>(state.result).front();
    const auto kinds = trace_inspector::byte_kinds(m.bytes.size(), m.decoded.fields);
    ASSERT_EQ(kinds.size(), m.bytes.size());
    // Offsets of the response as the project's encoder lays it out: headers, type id, then the
    // ResponseHeader's Timestamp, RequestHandle and ServiceResult, and the DataValue's parts.
    struct Case {
        std::size_t offset;
        ByteKind kind;
    };
    // The offsets follow from the field sizes: the type id fills 24 to 27, the 8-byte Timestamp
    // starts at 28, the 4-byte RequestHandle at 36 and the ServiceResult at 40. A change to the
    // encoded response moves the later offsets.
    for (const Case c : {Case{0, ByteKind::Header}, Case{12, ByteKind::Header}, Case{16, ByteKind::Sequence},
                         Case{24, ByteKind::TypeId}, Case{27, ByteKind::TypeId}, Case{28, ByteKind::Time},
                         Case{36, ByteKind::Plain}, Case{40, ByteKind::Status}, Case{57, ByteKind::Plain},
                         Case{66, ByteKind::Status}, Case{70, ByteKind::Time}, Case{81, ByteKind::Plain}})
        EXPECT_EQ(kinds[c.offset], c.kind) << "byte " << c.offset;
    // Ranges are cut at the byte count; containers add nothing.
    EXPECT_EQ(trace_inspector::byte_kinds(30, m.decoded.fields).size(), 30u);
    // The Timestamp covers 28 to 35, past the cut at 30. Its part inside the range keeps its kind,
    // and nothing is written beyond the end.
    EXPECT_EQ(trace_inspector::byte_kinds(30, m.decoded.fields)[29], ByteKind::Time);
}

TEST(ByteKinds, MapOntoTheLegendClasses) {
    // The class numbers are not the positions in this list: 2 is skipped, so Sequence maps to 3. A
    // cast from the enum's order could not be relied on.
    const std::vector<ByteKind> kinds{ByteKind::Plain, ByteKind::Header, ByteKind::Sequence, ByteKind::TypeId, ByteKind::Time, ByteKind::Status};
    EXPECT_EQ(trace_inspector::byte_classes(kinds), (std::vector<std::uint8_t>{0, 1, 3, 4, 5, 6}));
}

TEST(ByteLegend, EachLabelInItsClassColourInBothThemes) {
    for (const bool is_dark : {true, false}) {
        // A new harness per theme, so no paint from the dark pass can satisfy the light one.
        tessel_ui::testing::Harness h({.dark = is_dark});
        const auto& c = is_dark ? tessel_ui::theme::DARK : tessel_ui::theme::LIGHT;
        h.frame([&](Ui& ui) { trace_inspector::byte_legend(ui, c); });
        const Rect line({0, 0}, {1280, 30});
        // The harness joins the texts without separators, so this also fixes the order of the
        // labels.
        EXPECT_EQ(h.text_in(line), "headersequenceTypeIdtimestatus");
        // The legend's colours are the ones the colour table names (ARGB).
        for (const std::uint32_t argb : is_dark ? std::vector<std::uint32_t>{0xff56a8f5, 0xffc77dbb, 0xffcf8e6d, 0xff2aacb8, 0xff5fb865}
                                                : std::vector<std::uint32_t>{0xff00627a, 0xff871094, 0xff0033b3, 0xff1750eb, 0xff3f8f46})
            EXPECT_TRUE(tessel_ui::testing::painted_in(h, tessel_ui::Colour::argb(argb), line)) << std::hex << argb;
    }
}

TEST(DetailRow, ALongValueWrapsAndTheRowGrows) {
    tessel_ui::testing::Harness h;
    // Has no spaces, so it can only wrap by breaking inside the word.
    const std::string long_value(120, 'A');
    float one = 0, many = 0, narrow = 0;
    h.frame([&](Ui& ui) {
        ui.child(Rect({0, 0}, {300, 400}), [&](Ui& panel) {
            trace_inspector::detail_row(panel, "Type", "Double", true, dark);
            trace_inspector::detail_row(panel, "Value", long_value, true, dark);
        });
        // The panel is just 40 points wide, from 400 to 440, and stands clear of the first one so
        // that their rows do not overlap.
        ui.child(Rect({400, 0}, {440, 800}), [&](Ui& panel) { trace_inspector::detail_row(panel, "Narrow", "ABCDEFGH", true, dark); });
    });
    // Rows are found by their caption, and their rectangles exist only once the frame has been
    // drawn.
    one = h.rect("Type").height();
    many = h.rect("Value").height();
    narrow = h.rect("Narrow").height();
    EXPECT_GE(one, 23) << "one line and 8 points, at least 23";
    EXPECT_LT(one, 30) << "one line and 8 points";
    EXPECT_GT(many, 2 * one) << "the value wraps onto several lines";
    EXPECT_GT(narrow, one) << "a very narrow panel still wraps the value at 40 points, not at nothing";
    // The caption stays on the first line.
    EXPECT_EQ(h.text_lines_in(h.rect("Value")).front().substr(0, 5), "Value");
}

TEST(IconLabelRow, WithoutATitleTheDetailFollowsTheIcon) {
    tessel_ui::testing::Harness h;
    h.frame([&](Ui& ui) {
        opc_ui::views::icon_label_row(opc_ui::views::IconLabelRow{opc_ui::views::icon_info, dark.link, "", &dark, "Only a detail."}, ui, false);
    });
    EXPECT_EQ(h.rect("icon-label-text").min.x, 14 + 8);
    // The colour tells the two texts apart: a detail uses the secondary one, a title the main one.
    // Finding the first without the second shows that the empty title left nothing behind.
    EXPECT_TRUE(tessel_ui::testing::painted_in(h, dark.text_secondary, h.rect("icon-label-text")));
    EXPECT_FALSE(tessel_ui::testing::painted_in(h, dark.text, h.rect("icon-label-text"))) << "no title is drawn";
}

TEST(Callout, WrapsFromItsWideWidthOnAndKeepsOneLineBelowIt) {
    const std::string detail(
        "A detail long enough to need more than one line in a callout of a few hundred points, because it goes on and on.");
    struct Case {
        float width;
        bool wraps;
    };
    // The two widths sit on either side of the limit: 479.9 still keeps one line, and 480 itself
    // already wraps.
    for (const Case c : {Case{479.9f, false}, Case{480, true}}) {
        tessel_ui::testing::Harness h;
        h.frame([&](Ui& ui) {
            // The child sets the width that the callout has to work with, whatever the size of the
            // harness window.
            ui.child(Rect({0, 0}, {c.width, 400}), [&](Ui& area) {
                opc_ui::views::callout(area, opc_ui::views::IconLabelRow{opc_ui::views::icon_error, dark.bad, "It failed.", &dark, detail},
                                opc_ui::views::error_callout_fill(dark));
            });
        });
        const Rect frame = h.rect("callout");
        // The callout is 20 points narrower than its area, so 480 gives a frame of 460.
        EXPECT_FLOAT_EQ(frame.width(), c.width - 20) << c.width;
        EXPECT_GE(frame.height(), 28) << c.width;
        // The search area is wider than the callout, so text is counted by its lines even if it
        // reaches past the frame. Below the limit, the title and the detail share a single line.
        const auto lines = h.text_lines_in(Rect({0, 0}, {2000, 400}));
        EXPECT_EQ(lines.size() > 1, c.wraps) << c.width << ": " << lines.size() << " lines";
        EXPECT_TRUE(tessel_ui::testing::painted_in(h, opc_ui::views::error_callout_fill(dark), frame)) << "the tinted fill";
    }
}

// A paste field with the state that has to outlive a frame: the text, its parse result and the
// focus. Call frame() once before focus(), because the click needs the rectangle of a field
// already drawn.
struct PasteBox {
    tessel_ui::testing::Harness harness;
    paste::PasteState state;
    bool focused = false;

    // The returned function captures this, so it must not be used after the box is gone or has
    // moved.
    std::function<void(Ui&)> draw() {
        return [this](Ui& ui) { opc_ui::decoder::paste_field(ui, state, dark, Rect({0, 0}, {600, 80}), focused); };
    }
    void frame() { harness.frame(draw()); }
    void focus() { harness.click(harness.rect("opc-paste-field").centre(), draw()); }
    // Typing queues the text, and the frame after it lets the field take the edit and parse.
    void type(std::string_view text) {
        harness.type_text(text);
        frame();
    }
};

TEST(PasteField, ParsesOnceAtEveryEditAndOnlyThen) {
    PasteBox box;
    box.frame();
    EXPECT_FALSE(box.focused);
    box.focus();
    EXPECT_TRUE(box.focused);
    // Taken after the focus click, so the counts below measure the edits alone and do not depend
    // on where the revision starts.
    const auto before = box.state.revision;
    box.type("4");
    EXPECT_EQ(box.state.revision, before + 1) << "the keystroke's frame parses";
    EXPECT_TRUE(std::holds_alternative<paste::HexTextError>(box.state.result)) << "one digit is half a byte";
    box.frame();
    EXPECT_EQ(box.state.revision, before + 1) << "a frame without an edit parses nothing";
    // The second digit completes the byte: the text is now 48, and the revision has moved by one
    // for each of the two edits.
    box.type("8");
    EXPECT_EQ(box.state.text, "48");
    EXPECT_EQ(box.state.revision, before + 2);
}

TEST(PasteField, AcceptsTheSeparatorsPeopleCopy) {
    const std::string hello = hvx_core::hex::spaced(session::hello());
    // The same Hello as the trace copies it, with colons, with commas and as C bytes.
    std::vector<std::string> forms{hello, hello, hello, ""};
    std::replace(forms[1].begin(), forms[1].end(), ' ', ':');
    std::replace(forms[2].begin(), forms[2].end(), ' ', ',');
    // Leaves a comma and a space after the last byte, so the parser must also accept a trailing
    // separator.
    for (const std::uint8_t b : session::hello()) forms[3] += fmt::format("0x{:02x}, ", b);
    for (const std::string& form : forms) {
        // Each form gets a new box; otherwise it would be typed after the text of the one before.
        PasteBox box;
        box.frame();
        box.focus();
        box.type(form);
        const auto* messages = std::get_if<std::vector<paste::PastedMessage>>(&box.state.result);
        // Stops here if parsing failed, since the pointer is null then and the lines below use it.
        ASSERT_TRUE(messages) << form;
        ASSERT_EQ(messages->size(), 1u) << form;
        EXPECT_EQ(messages->front().bytes, session::hello()) << form;
        EXPECT_FALSE(messages->front().decoded.error) << form;
    }
}

TEST(PasteField, ClearingTheTextParsesAnEmptyPaste) {
    PasteBox box;
    box.frame();
    box.focus();
    // Five characters, against six presses of Backspace in total: one here and five in the loop.
    // The last press meets an empty field and must do no harm.
    box.type("48 45");
    box.harness.press_key(tessel_ui::Key::Backspace);
    box.frame();
    box.frame();
    for (int i = 0; i < 5; ++i) {
        box.harness.press_key(tessel_ui::Key::Backspace);
        box.frame();
        box.frame();
    }
    EXPECT_EQ(box.state.text, "");
    // Empty text is a result of its own, not a hex error as for the single digit in the test of
    // edits.
    EXPECT_TRUE(std::holds_alternative<paste::NoBytes>(box.state.result));
}

}  // namespace
