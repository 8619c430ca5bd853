// The plug-in's decoder view in the headless harness: the input band over the shared paste state,
// the sample chips, the PublishResponse chip's look into the bench simulator's trace, and the
// result area with a sample, with bad hex and with a truncated chunk.
#include "screen_lines.hpp"
#include "trace_messages.hpp"

#include <opc_engine_testing/node_opcua_chunks.hpp>

#include <opc_ui/live/start_state.hpp>
#include <opc_ui/decoder/samples.hpp>
#include <opc_ui/decoder/view.hpp>
#include <opc_ui/decoder/page.hpp>
#include <opc_ui/views/texts.hpp>

#include <hvx_core/hex_text.hpp>

#include <tessel_ui/keys.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

namespace paste = opc_core::codec::paste;
namespace trace_tabs = opc_ui::trace;
using opc_ui_test::squeezed;
using tessel_ui::Rect;
using tessel_ui::Ui;

// Owns the paste state and the traces that the page works on through pointers. They last from
// frame to frame, so a test can change them between two frames or check what a click has done to
// them.
struct DecoderView {
    tessel_ui::testing::Harness harness;
    paste::PasteState state;
    trace_tabs::TraceStates traces;

    explicit DecoderView(paste::PasteState start, ImVec2 display = {1280, 800})
        : harness(tessel_ui::testing::HarnessOptions{.display = display}), state(std::move(start)) {}
    // The callback captures `this`, so the view must stay where it is for as long as a callback is
    // in use.
    std::function<void(Ui&)> draw() {
        return [this](Ui& ui) { opc_ui::decoder::decoder_page(ui, {&state, {nullptr, &traces}}); };
    }
    void frame() { harness.frame(draw()); }
    // The chip is located from what was drawn last, so a test has to call `frame()` before its
    // first click. The frame after the click draws the loaded sample for the checks that follow.
    void click_chip(std::string_view title) {
        harness.click(harness.rect(title).centre(), draw());
        frame();
    }
    // Clicks into the box, as the user does before typing; with `replace`, selects all of its text.
    void type(std::string_view text, bool replace = false) {
        // The click point is counted from the corner of the band and must fall inside the text
        // box, otherwise the box gets no focus and the typed keys do not reach it.
        const Rect band = harness.rect("opc-decoder-band");
        harness.click({band.min.x + 200, band.min.y + 30}, draw());
        // With the whole text selected, the first typed character replaces it. Without this the
        // new text would be added to the sample already in the box.
        if (replace) {
            harness.press_key(tessel_ui::Key::A, tessel_ui::mods::ctrl);
            frame();
        }
        harness.type_text(text);
        frame();
        frame();
    }
    // Blanks are squeezed out here and in the helpers below, so the expected texts in the tests
    // are written without spaces.
    std::string box_text() const { return squeezed(harness.text_in(harness.rect("opc-decoder-input"))); }
    std::string samples_text() const { return squeezed(harness.text_in(harness.rect("opc-decoder-samples"))); }
    // Whether a line read anywhere on the screen holds `part`.
    bool shows(std::string_view part) const {
        // The area is larger than any display size used here, so it takes in the whole screen.
        // Lines are searched one at a time; a text that wraps onto a second line is not found.
        const auto lines = harness.text_lines_in(Rect({0, 0}, {4000, 4000}));
        return std::ranges::any_of(lines, [&](const std::string& l) { return squeezed(l).find(part) != std::string::npos; });
    }
    std::string header_text() const { return squeezed(harness.text_in(harness.rect("decoder-header"))); }
    std::string callout_text() const { return squeezed(harness.text_in(harness.rect("callout"))); }
};

// The index follows the order of the chips: 0 is the PublishResponse, 1 the read, 2 the hello, 3
// the error and 4 the truncated chunk.
std::string sample_hex(std::size_t index) { return std::string(opc_ui::decoder::decoder_sample_texts()[index].hex); }

TEST(DecoderViewPage, TheStartSampleIsDecodedUnderTheBandOfChips) {
    DecoderView view(opc_ui::live::decoder_start());
    view.frame();
    // The eight header bytes: 4D 53 47 46 spells "MSGF", and C1 00 00 00 is 193 in little-endian
    // order, the same size that the header note reports below.
    EXPECT_TRUE(view.box_text().starts_with("4D534746C1000000")) << "the box holds the sample's hex";
    // The two literals form one string: the titles of the chips from left to right, then the
    // caption beside them.
    EXPECT_EQ(view.samples_text(), "SamplesPublishResponseReadRequestHELERRBad_SecurityChecksFailedTruncatedchunk"
                                   "UATCPchunk,securityNone(ordecrypted).Spaces,colonsand0xareignored.");
    EXPECT_NE(view.header_text().find("PublishResponse"), std::string::npos) << view.header_text();
    EXPECT_NE(view.header_text().find("MessageSize193matches"), std::string::npos) << view.header_text();
    EXPECT_FALSE(view.harness.item("callout"));
}

// The three steps run on one view on purpose: each must replace the text, the sample index and the
// header that the step before left behind.
TEST(DecoderViewPage, AChipLoadsItsSampleAndTypingMakesTheTextTheUsersOwn) {
    DecoderView view(opc_ui::live::decoder_start());
    view.frame();
    view.click_chip("HEL");
    EXPECT_EQ(view.state.sample, 2);
    EXPECT_EQ(view.state.text, sample_hex(2));
    EXPECT_TRUE(view.header_text().starts_with("HELMessageSize63matches")) << view.header_text();

    view.click_chip("Truncated chunk");
    EXPECT_EQ(view.state.sample, 4);
    EXPECT_NE(view.header_text().find("headersays141bytes,pasted70"), std::string::npos) << view.header_text();
    EXPECT_TRUE(view.harness.item("callout")) << "the decoder's banner names where the chunk ends";

    // A header with no body behind it. Its size field, 08 00 00 00, equals the eight bytes typed,
    // so the sizes match although the hello has no content.
    view.type("48 45 4C 46 08 00 00 00", true);
    EXPECT_EQ(view.state.sample, paste::own_text_sample) << "no chip stays selected after an edit";
    EXPECT_EQ(view.state.text, "48 45 4C 46 08 00 00 00");
    EXPECT_NE(view.header_text().find("MessageSize8matches8bytes"), std::string::npos) << view.header_text();
}

// Text made of separators alone counts as empty and gives the prompt without a banner. Positions
// in the banner are counted from 1 and include blanks: in "4D 5" the lone digit is character 4,
// and in "4D ZZ" only the first Z is reported. The box keeps the text as typed in all four cases.
TEST(DecoderViewPage, EmptyTextPromptsAndBadHexIsReportedAboveThePrompt) {
    const struct {
        const char* typed;
        std::optional<const char*> callout;  // none: only the prompt
    } cases[] = {
        {"", std::nullopt},
        {" : , ", std::nullopt},
        {"4D 5", "\"5\"atcharacter4hasanoddnumberofhexdigits.Pastethebytesashexpairs:spaces,colons,commasand0xareignored."},
        {"4D ZZ", "character4(Z)isnotahexdigit.Pastethebytesashexpairs:spaces,colons,commasand0xareignored."},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh view, so a banner from one cannot be taken for that of the next.
        DecoderView view({});
        view.frame();
        if (*c.typed) view.type(c.typed);
        EXPECT_EQ(view.state.text, c.typed);
        EXPECT_TRUE(view.shows("Pastehex")) << c.typed;
        // An ASSERT, because `callout_text()` below needs a banner on the screen to read from.
        ASSERT_EQ(view.harness.item("callout").has_value(), c.callout.has_value()) << c.typed;
        if (c.callout) {
            EXPECT_EQ(view.callout_text(), *c.callout) << c.typed;
        }
    }
}

// The chip is clicked three times against a growing trace: with no trace at all, with a keep-alive
// only, and with a message that carries data followed by a newer keep-alive. The last step shows
// that the search goes back past messages without data instead of taking the newest one.
TEST(DecoderViewPage, PublishResponseTakesTheBenchsNewestWithDataElseTheSample) {
    DecoderView view({});
    view.frame();
    view.click_chip("PublishResponse");
    EXPECT_EQ(view.state.text, sample_hex(0)) << "no bench trace";

    // The view's page already holds a pointer to these traces, so a message added to this store is
    // there for the next click without building a new view.
    auto& store = view.traces["uasim"].store;
    const auto received = [&](const char* hex) {
        opc_ui::trace::add_message(
            store, trace_messages::message_with("PublishResponse", hvx_core::hex::parse_pasted(hex), true));
    };
    const auto with_data = hvx_core::hex::parse_pasted(node_opcua_chunks::publish_with_data);
    received(node_opcua_chunks::publish_keep_alive);
    view.click_chip("PublishResponse");
    EXPECT_EQ(view.state.text, sample_hex(0)) << "keep-alives carry no notifications";

    received(node_opcua_chunks::publish_with_data);
    received(node_opcua_chunks::publish_keep_alive);
    view.click_chip("PublishResponse");
    // The box gets the message's bytes written out again as hex pairs, so the comparison is with
    // the same formatting of the bytes and not with the text of the test data.
    EXPECT_EQ(view.state.text, opc_ui::views::hex_pairs(with_data)) << "the newest one with data, behind a keep-alive";
    // The chip stays the selected one even though the text came from the trace and differs from
    // the sample's own hex.
    EXPECT_EQ(view.state.sample, 0);
    EXPECT_NE(view.header_text().find("PublishResponse"), std::string::npos) << view.header_text();
}

TEST(DecoderViewPage, TheCaptionGoesWhenItDoesNotFitBesideTheChips) {
    for (const float width : {1280.0f, 900.0f}) {
        DecoderView view(opc_ui::live::decoder_start(), {width, 700});
        view.frame();
        const bool caption = view.samples_text().find("UATCPchunk") != std::string::npos;
        // 1000 only separates the two widths tried here; it is not the width at which the caption
        // disappears.
        EXPECT_EQ(caption, width > 1000) << width;
        // The last piece of text shows that nothing is left half drawn: with the caption it is the
        // caption's end, without it the last chip.
        EXPECT_TRUE(view.samples_text().ends_with(caption ? "ignored." : "Truncatedchunk")) << width;
    }
}

}  // namespace
