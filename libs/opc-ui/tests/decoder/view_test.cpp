// The chunk decoder view and the decoder page in the headless harness, with the chunks of a session
// built by the project's own stack pasted as bytes: the message strip, the header notes, the
// field list and the bytes of the selected field in the "Bytes" inspector.
#include "screen_text.hpp"
#include "ua_session_chunks.hpp"

#include <opc_ui/decoder/view.hpp>
#include <opc_ui/trace/inspector_rows.hpp>
#include <opc_ui/decoder/page.hpp>

#include <hvx_core/hex_text.hpp>

#include <tessel_ui/keys.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui_testing/harness.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace decoder = opc_ui::decoder;
namespace paste = opc_core::codec::paste;
namespace session = opc_ui_test::session;
using session::Bytes;
using tessel_ui::Rect;
using tessel_ui::Ui;

// `field_row` works out where to click from these two heights. They must agree with the heights
// the field list is drawn with, or the clicks land on another row.
constexpr float list_header = 30;
constexpr float list_row = 24;

// What a user reads in an area, without the blanks the harness cannot see.
std::string text_seen(const tessel_ui::testing::Harness& h, const Rect& area) { return h.text_in(area); }

using opc_ui_test::squeezed;

// Whether a line read in `area` holds `part`.
bool reads(const tessel_ui::testing::Harness& h, const Rect& area, std::string_view part) {
    // Lines are compared without their blanks, so `part` must be written without any.
    const auto lines = h.text_lines_in(area);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return squeezed(l).find(part) != std::string::npos; });
}

// Holds what the page needs to keep between frames: the kept bytes, the paste state with its
// selection, and the input. `draw()` passes `bytes` again for each frame, so a test changes the
// input by writing to that member.
struct DecoderPage {
    tessel_ui::testing::Harness harness;
    opc_ui::decoder::KeptBytes kept;
    paste::PasteState state;
    Bytes bytes;

    explicit DecoderPage(Bytes b, tessel_ui::testing::HarnessOptions options = {}) : harness(options), bytes(std::move(b)) {}
    std::function<void(Ui&)> draw() {
        return [this](Ui& ui) { opc_ui::decoder::show_decoder_page(ui, kept, state, bytes); };
    }
    void frame() { harness.frame(draw()); }
    void click(ImVec2 at) { harness.click(at, draw()); }
    // The frames after the key press let the moved selection reach both the state and the screen
    // before a test looks.
    void key(tessel_ui::Key key) {
        harness.press_key(key);
        frame();
        frame();
    }
    // Dereferenced without a check, so call it only while the state holds messages, not after text
    // that failed to parse.
    const std::vector<paste::PastedMessage>& messages() const { return *decoder::pasted_messages(state); }
    // The centre of row `index` of the field list, which starts under the strips.
    ImVec2 field_row(std::size_t index) const {
        // The message strip exists only for two or more messages, so the list is measured from
        // that strip when it is there and from the header otherwise. The centre of row 0 lies 30 +
        // 12 = 42 points below it, that of row 2 at 30 + 48 + 12 = 90.
        const Rect strip = harness.rect(messages().size() > 1 ? "decoder-messages" : "decoder-header");
        return {strip.min.x + 120, strip.max.y + list_header + list_row * float(index) + list_row / 2};
    }
    // Gives the first field of that name in the selected message. An unknown name gives the number
    // of fields, an index that belongs to no row.
    std::size_t field_named(std::string_view name) const {
        const auto& fields = messages()[decoder::selected_message(state)].decoded.fields;
        const auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.name == name; });
        return std::size_t(it - fields.begin());
    }
    // The right-hand inspector of a wide window.
    Rect inspector() const { return Rect({1280 - 380, 0}, {1280, 800}); }
};

TEST(DecoderPage, APastedSessionShowsItsMessagesNotesAndTheBytesOfAField) {
    DecoderPage page(session::whole_session());
    page.frame();
    ASSERT_EQ(page.messages().size(), 5u);
    const std::string strip = squeezed(text_seen(page.harness, page.harness.rect("decoder-messages")));
    // Only the OPN and MSG badges carry a service name; the hello and the acknowledge show their
    // type alone.
    EXPECT_EQ(strip, "5messages1HEL2ACK3OPN·OpenSecureChannelRequest4MSG·ReadRequest5MSG·ReadResponse");
    const std::string header = squeezed(text_seen(page.harness, page.harness.rect("decoder-header")));
    EXPECT_EQ(header, fmt::format("HELMessageSize{}matches{}bytes", session::hello().size(), session::hello().size()));

    // The response: its notes, then a click on its first timestamp shows where it lies.
    page.click(page.harness.rect("5 MSG \u00b7 ReadResponse").centre());
    // Badges are numbered from 1 but the selection counts from 0, so badge 5 is message 4.
    ASSERT_EQ(decoder::selected_message(page.state), 4u);
    page.frame();
    EXPECT_EQ(squeezed(text_seen(page.harness, page.harness.rect("decoder-header"))),
              fmt::format("MSG·ReadResponseMessageSize{}matches{}bytes", session::read_response().size(), session::read_response().size()));
    // The tint that marks the bytes of the selected field, worked out from the theme's accent. It
    // is looked for before and after the click; the first check shows that nothing else in the
    // inspector has this colour.
    const tessel_ui::Colour shade = tessel_ui::theme::DARK.accent.multiply(0.28f);
    EXPECT_FALSE(tessel_ui::testing::painted_in(page.harness, shade, page.inspector())) << "no field is selected yet";
    EXPECT_TRUE(reads(page.harness, page.inspector(), "Clickafieldtoseeitsbytes."));

    const std::size_t timestamp = page.field_named("Timestamp");
    page.click(page.field_row(timestamp));
    ASSERT_EQ(decoder::selected_field(page.state), timestamp);
    page.frame();
    // Both ends are included: 28 to 35 is eight bytes, the size of an encoded DateTime.
    EXPECT_TRUE(reads(page.harness, page.inspector(), "Offset28\u201335"));
    EXPECT_TRUE(reads(page.harness, page.inspector(), "TypeDateTime"));
    EXPECT_TRUE(reads(page.harness, page.inspector(), "Value2025-12-1208:00:00.000Z"));
    EXPECT_TRUE(tessel_ui::testing::painted_in(page.harness, shade, page.inspector())) << "the field's bytes are shaded";
}

// `revision` shows whether the page parsed again. The same bytes must leave it alone, as a new
// parse on each frame would throw away the selection; changed bytes raise it by exactly one and
// clear the field.
TEST(DecoderPage, TheSameBytesKeepTheSelectionAndAChangedByteStartsAfresh) {
    DecoderPage page(session::read());
    page.frame();
    decoder::select_field(page.state, 3);
    const auto revision = page.state.revision;
    page.frame();
    EXPECT_EQ(page.state.revision, revision);
    EXPECT_EQ(decoder::selected_field(page.state), 3u);
    // XOR with 0xFF changes the byte whatever its value, while the length stays the same. A page
    // that compared only sizes would miss it.
    page.bytes.back() ^= 0xFF;
    page.frame();
    EXPECT_EQ(page.state.revision, revision + 1);
    EXPECT_EQ(decoder::selected_field(page.state), std::nullopt);
    EXPECT_EQ(decoder::selected_message(page.state), 0u);
}

TEST(DecoderPage, EmptyBytesShowTheOnlyPromptAndTextThatIsNotHexItsBanner) {
    DecoderPage page({});
    page.frame();
    const Rect all({0, 0}, {1280, 800});
    EXPECT_TRUE(reads(page.harness, all, "Pastehex"));
    EXPECT_FALSE(page.harness.item("callout"));

    // Hex that did not parse reaches the page through its shared paste state.
    paste::parse_chunks(page.state, "48 zz", paste::own_text_sample);
    // The page's own bytes are still empty and unchanged since the last frame, so this frame must
    // leave the state just set alone; parsing the empty input again would wipe out the error.
    page.frame();
    ASSERT_TRUE(page.harness.item("callout"));
    EXPECT_EQ(squeezed(text_seen(page.harness, page.harness.rect("callout"))),
              "character4(z)isnotahexdigit.Pastethebytesashexpairs:spaces,colons,commasand0xareignored.");
    EXPECT_TRUE(reads(page.harness, all, "Pastehex"));
}

// The cut falls inside the four-byte array length that begins at byte 69. One of its bytes is
// there, so 69 + 4 - 70 = 3 are missing. That is why the message ends at byte 70 while decoding
// stops at 69.
TEST(DecoderPage, ATruncatedMessageShowsItsStopChipAndBanner) {
    const Bytes read = session::read();
    DecoderPage page(Bytes(read.begin(), read.begin() + 70));
    page.frame();
    const std::string header = squeezed(text_seen(page.harness, page.harness.rect("decoder-header")));
    EXPECT_NE(header.find(fmt::format("headersays{}bytes,pasted70", read.size())), std::string::npos) << header;
    const std::string banner = squeezed(text_seen(page.harness, page.harness.rect("callout")));
    EXPECT_EQ(banner, "messageendsatbyte70,ReadRequest.NodesToRead.lengthneeds3morebytes.Everythinguptobyte69isdecodedbelow.");
    EXPECT_TRUE(header.starts_with("Stoppedatbyte69")) << header;
}

TEST(DecoderPage, ArrowKeysMoveTheFieldSelectionWithinTheFields) {
    DecoderPage page(session::hello());
    page.frame();
    const std::size_t count = page.messages().front().decoded.fields.size();
    page.key(tessel_ui::Key::Down);
    EXPECT_EQ(decoder::selected_field(page.state), 0u) << "Down with nothing selected takes the first field";
    page.key(tessel_ui::Key::Up);
    EXPECT_EQ(decoder::selected_field(page.state), 0u) << "Up on the first field stays";
    // Starting on field 0, `count - 1` presses reach the last field. The three extra ones must
    // neither leave the list nor wrap round to its start.
    for (std::size_t i = 0; i < count + 2; ++i) page.key(tessel_ui::Key::Down);
    EXPECT_EQ(decoder::selected_field(page.state), count - 1) << "Down on the last field stays";
    page.key(tessel_ui::Key::Up);
    // One step up is enough to leave the end, so the surplus presses were not stored up. This
    // needs at least two fields in the hello.
    EXPECT_EQ(decoder::selected_field(page.state), count - 2);
}

// One message more than the strip has badges for, the smallest input that brings up the "and 1
// more" text. The last check makes sure that the thirteenth badge is left out and not merely drawn
// out of sight.
TEST(DecoderPage, ThirteenMessagesShowTwelveBadgesAndTheRest) {
    Bytes thirteen;
    for (int i = 0; i < 13; ++i) thirteen = session::join({thirteen, session::hello()});
    DecoderPage page(thirteen);
    page.frame();
    const std::string strip = squeezed(text_seen(page.harness, page.harness.rect("decoder-messages")));
    EXPECT_TRUE(strip.starts_with("13messages1HEL")) << strip;
    EXPECT_TRUE(strip.ends_with("12HELand1more")) << strip;
    EXPECT_FALSE(page.harness.item("13 HEL"));
}

// A chip stays in its row while its right edge is at most the available width less an inset of 24,
// with gaps of 10 between chips. For 200 the limit is 176: widths 100 and 66 end exactly there,
// and 67 moves the second chip down. The first chip stays in row 0 even when it is too wide, so no
// row is empty.
TEST(DecoderView, ChipRowsWrapBeforeTheRightInset) {
    struct Case {
        const char* name;
        std::vector<float> widths;
        float available;
        std::vector<std::size_t> rows;
    };
    const Case cases[] = {
        {"one_fits", {100}, 200, {0}},
        {"first_never_moves", {500}, 200, {0}},
        {"exactly_at_the_inset", {100, 66}, 200, {0, 0}},  // 100 + 10 + 66 = 176 = 200 - 24
        {"one_point_past", {100, 67}, 200, {0, 1}},
        {"third_row", {150, 150, 150}, 200, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        const auto got = decoder::chip_rows(c.widths, c.available);
        EXPECT_EQ(got.row_of, c.rows) << c.name;
        // Row numbers start at 0 and never go down from chip to chip, so the last chip's row plus
        // one is the number of rows.
        EXPECT_EQ(got.rows, c.rows.back() + 1) << c.name;
    }
    // A second row adds 61 - 35 = 26 to the height.
    EXPECT_EQ(decoder::header_height(1), 35);
    EXPECT_EQ(decoder::header_height(2), 61);
}

TEST(DecoderView, JoinedMessagesNameThePastedBytes) {
    auto parts = session::chunks(ua::wire::MessageType::Message, session::read_request(), 9, 60);
    // Needed before the parts are indexed below; a longer or shorter request could split into
    // another number of chunks.
    ASSERT_EQ(parts.size(), 3u);
    paste::PasteState state;
    paste::parse_chunks(state, hvx_core::hex::spaced(session::join({parts[0], parts[1], parts[2]})), 255);
    // Refers into the result held by `state`. The next parse replaces that result, so `m` must not
    // be used after it.
    const auto& m = decoder::pasted_messages(state)->front();
    EXPECT_EQ(decoder::header_title(m), fmt::format("{} bytes joined from {} pasted", m.bytes.size(), m.total_length));
    // A message in a single chunk has nothing to join, so its title is the plain byte count.
    paste::parse_chunks(state, hvx_core::hex::spaced(session::read()), 255);
    EXPECT_EQ(decoder::header_title(decoder::pasted_messages(state)->front()), fmt::format("{} bytes", session::read().size()));
}

}  // namespace
