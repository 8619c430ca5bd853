// The offline decoder page in the headless harness with the plug-in's four sample frames and the
// example maps of a fresh maps folder: what is recognised, which map is chosen, what the blob
// decoding holds, and the first-register field following the notation.
#include <mb_ui/decoder/page.hpp>
#include <mb_ui/views/view_utils.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/proto/decoder_samples.hpp>
#include <mb_ui/store/connection_store.hpp>
#include <mb_ui/views/notices.hpp>

#include <mb_core/frame.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

namespace dec = mb_ui::decoder;
using Bytes = std::vector<std::uint8_t>;

// The fixture drives the decoder page without a window: it writes a fresh maps folder under a
// temporary directory, takes the sample frames from that store and draws them through the harness.
// The tests feed bytes to frame(), then read what the page left in state: the chosen map, the
// header, the rows and the cache key. State lives across calls, so a later frame() in a test
// starts from what the earlier one left. The last two tests do without the fixture and go through
// the plug-in and the view helpers directly.
struct DecoderPage {
    hvx_test::TempDir dir;
    // Members initialise in declaration order, and this chain needs it: the store loads from dir,
    // and samples are built from the store.
    mb_ui::store::ConnectionStore store =
        mb_ui::store::ConnectionStore::load(dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings");
    std::vector<halvex::DecoderSample> samples = mb_ui::proto::sample_frames(store);
    dec::DecoderState state;
    tessel_ui::testing::Harness harness;
    mb_core::Notation notation = mb_core::Notation::ZeroBased;

    // The id must be one of the samples', since the search result is dereferenced without a check
    // for the end.
    const Bytes& sample(std::string_view id) const {
        return std::find_if(samples.begin(), samples.end(), [&](const auto& s) { return s.id == id; })->bytes;
    }
    void frame(std::string_view decoder, const Bytes& bytes) {
        // The inputs are rebuilt on every call and point at the store's live map list, so a test
        // can change notation or maps between two frames and the next one sees it.
        const dec::DecoderInputs in{&tessel_ui::theme::DARK, &store.maps, notation};
        harness.frame([&](tessel_ui::Ui& ui) { dec::show(ui, in, state, decoder, bytes); });
    }
    // Yields null when no row has the name. The pointer leads into the cache, so fetch it again
    // after a frame that may rebuild the rows.
    const dec::DecodedRow* row(std::string_view name) const {
        const auto& rows = state.cache.rows;
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.name == name; });
        return it == rows.end() ? nullptr : &*it;
    }
};

TEST(DecoderPage, TheRtuResponseDecodesAgainstTheColdRoomMap) {
    DecoderPage page;
    ASSERT_EQ(page.samples.size(), 4u);
    page.frame("mb-rtu", page.sample("mb-rtu-resp"));
    // The test set no map name, so this one is the page's own choice for the frame.
    EXPECT_EQ(page.state.map_name, "cold-room-controller.mbmap.json");
    ASSERT_TRUE(page.state.cache.header);
    EXPECT_EQ(page.state.cache.header->text, "RTU response frame · unit 10 · FC03 · 20 registers · CRC ok");
    EXPECT_EQ(page.state.cache.header->kind, dec::BannerKind::Plain);
    ASSERT_TRUE(page.row("temp_room"));
    // The expected text starts with the typographic minus sign U+2212, not the ASCII hyphen.
    EXPECT_EQ(page.row("temp_room")->value, "−18.4");
    EXPECT_EQ(page.row("compressor_hours")->value, "18,342") << "grouped like every value text of the views";
    EXPECT_TRUE(page.harness.item("map"));  // the map bar's drop-down

    // The cache follows a change of the first register and of the notation, and only then.
    const auto key = page.state.key;
    page.frame("mb-rtu", page.sample("mb-rtu-resp"));
    EXPECT_EQ(page.state.key, key);
    page.notation = mb_core::Notation::OneBased;
    page.frame("mb-rtu", page.sample("mb-rtu-resp"));
    // Register 0 is written "0" zero-based and "1" one-based; the field's text is rewritten
    // although nobody typed in it.
    EXPECT_EQ(page.state.first_text, "1");
    EXPECT_NE(page.state.key, key);
}

TEST(DecoderPage, TheTcpResponseKeepsTheChosenMapAndDecodesAgainstAnother) {
    DecoderPage page;
    page.frame("mb-tcp", page.sample("mb-tcp-resp"));
    ASSERT_TRUE(page.state.cache.header);
    // rfind with position 0 matches only at the start, so this is a prefix test that leaves the
    // end of the title open.
    EXPECT_EQ(page.state.cache.header->text.rfind("Modbus TCP response · tid 42 · unit 1 · FC03 · ", 0), 0u);
    // Setting the name between frames stands in for a choice in the drop-down; the next frame must
    // keep it, not choose afresh.
    page.state.map_name = "irrigation-plc.mbmap.json";
    page.frame("mb-tcp", page.sample("mb-tcp-resp"));
    EXPECT_EQ(page.state.map_name, "irrigation-plc.mbmap.json");
    ASSERT_TRUE(page.row("ec"));
    EXPECT_EQ(page.row("ec")->status, (dec::DecodedRow::Status{dec::DecodedRow::Fine{}}));
    EXPECT_TRUE(page.state.cache.notes.empty());
}

TEST(DecoderPage, RequestAndExceptionFramesAreRecognised) {
    DecoderPage page;
    const auto& exception = page.sample("mb-rtu-exc");
    // The outer parentheses stop the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(dec::recognise(exception, false),
              (dec::RecognisedFrame{true, "RTU exception frame · unit 30 · FC03 → 02 Illegal data address · CRC ok"}));
    page.frame("mb-rtu", exception);
    EXPECT_FALSE(page.harness.item("map"));  // no map bar for an exception
    EXPECT_FALSE(page.state.key);            // nor a blob decoding

    const auto& request = page.sample("mb-rtu-req");
    EXPECT_EQ(dec::recognise(request, false),
              (dec::RecognisedFrame{false, "RTU request frame · unit 10 · FC16 Write multiple registers · CRC ok"}));
    page.frame("mb-rtu", request);
    EXPECT_TRUE(page.harness.item("map"));
    EXPECT_FALSE(page.state.key);

    // The same bytes under the TCP decoder are no TCP frame; a changed CRC byte is no frame at all.
    EXPECT_EQ(dec::recognise(request, true), std::nullopt);
    Bytes broken = request;
    // Flipping one bit of the last byte makes the stored CRC disagree with the frame's content.
    broken.back() ^= 1;
    EXPECT_EQ(dec::recognise(broken, false), std::nullopt);
    // The PDU asks for 10 coils (0x000A) from address 19 (0x0013), which fit in 2 bytes, yet it
    // announces 3. rtu_frame adds a matching CRC, so the rejection comes from the length alone.
    Bytes fc15 = mb_core::frame::rtu_frame(1, Bytes{0x0F, 0x00, 0x13, 0x00, 0x0A, 0x03, 0xCD, 0x01});
    EXPECT_FALSE(dec::recognise(fc15, false));  // the byte count says 3, 2 bytes follow
    // The exception reply sets the top bit of the function code: 0x83 without it is 0x03, shown as
    // FC03, and the next byte, 0x07, is the exception code.
    EXPECT_EQ(dec::recognise(mb_core::frame::rtu_frame(1, Bytes{0x83, 0x07}), false)->title,
              "RTU exception frame · unit 1 · FC03 → 07 Non-standard exception · CRC ok");
    EXPECT_EQ(dec::recognise(mb_core::frame::mbap_frame(5, 2, Bytes{0x05, 0x00, 0x01, 0xFF, 0x00}), true)->title,
              "Modbus TCP request · tid 5 · unit 2 · FC05 Write single coil");
    // The request before it left the key empty, so a key found now was set by this frame.
    page.frame("mb-rtu", broken);
    EXPECT_TRUE(page.state.key);  // decoded as a block
}

TEST(DecoderPage, TheFirstRegisterFieldAndTheNoticesWithoutBytesOrMaps) {
    DecoderPage page;
    page.state.first_text = " 4x ";
    dec::take_first_text(page.state, mb_core::Notation::ZeroBased);
    EXPECT_TRUE(page.state.first_invalid);
    // Two bytes are too short for an RTU frame, which needs a unit, a function code and two CRC
    // bytes.
    page.frame("mb-rtu", Bytes{0x00, 0x41});
    EXPECT_EQ(page.state.first_text, " 4x ");  // an invalid text survives a notation change
    page.state.first_text = "100";
    dec::take_first_text(page.state, mb_core::Notation::ZeroBased);
    EXPECT_EQ(page.state.first_register, 100);
    page.notation = mb_core::Notation::OneBased;
    // This records the notation the text was typed in. As it differs from the page's, the frame
    // converts the text: register 100 reads "101" one-based.
    page.state.first_text_notation = mb_core::Notation::ZeroBased;
    page.frame("mb-rtu", Bytes{0x00, 0x41});
    EXPECT_EQ(page.state.first_text, "101");
    // Blank text counts as register 0, not as an error, even in one-based notation where the first
    // register is written "1".
    page.state.first_text = "  ";
    dec::take_first_text(page.state, page.notation);
    EXPECT_EQ(page.state.first_register, 0);
    EXPECT_FALSE(page.state.first_invalid);

    page.frame("mb-rtu", Bytes{});
    EXPECT_FALSE(page.harness.item("map"));
    page.store.maps.clear();
    // Clearing the key first ensures that the check below sees what this frame does, not a
    // leftover.
    page.state.key.reset();
    page.frame("mb-rtu", page.sample("mb-rtu-resp"));
    EXPECT_EQ(page.state.map_name, "");
    EXPECT_FALSE(page.state.key);  // "No map": nothing decoded
    // A remembered name that is no longer in the list gives way to the first entry.
    EXPECT_EQ(dec::choose_map({"a.json", "b.json"}, "gone.json"), "a.json");
}

TEST(DecoderPage, ThePluginDrawsItForTheApplicationsDecoder) {
    hvx_test::TempDir dir;
    mb_ui::plugin::ModbusPlugin plugin({dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"});
    const auto samples = plugin.decoder_samples();
    ASSERT_EQ(samples.size(), 4u);
    tessel_ui::testing::Harness harness({.dark = false});
    halvex_test::CtxFixture f;
    // One plug-in draws all samples in turn and keeps its view memory, so the header checked after
    // the loop depends on the sample order: the TCP response must be the last to fill it.
    for (const auto& s : samples) {
        const auto decoder = plugin.detect_frame(s.bytes);
        ASSERT_TRUE(decoder) << s.id;
        harness.frame([&](tessel_ui::Ui& ui) { plugin.decode_view(f.ctx, s.bytes, *decoder, ui); });
        EXPECT_EQ(harness.item("map").has_value(), s.id != "mb-rtu-exc") << s.id;
    }
    EXPECT_EQ(plugin.view_memory().decoder().map_name, "cold-room-controller.mbmap.json");
    ASSERT_TRUE(plugin.view_memory().decoder().cache.header);
    EXPECT_EQ(plugin.view_memory().decoder().cache.header->text.rfind("Modbus TCP response · tid 42", 0), 0u);
}

TEST(ViewUtilities, AnchoredTextGridIdsAndNotes) {
    tessel_ui::testing::Harness harness;
    std::array<tessel_ui::Rect, 3> at{};
    tessel_ui::Rect empty;
    harness.frame([&](tessel_ui::Ui& ui) {
        // Anchors 0, 1 and 2 would be the plain run; the last is passed as 7 to show that an
        // out-of-range value also ends the text at x = 200.
        for (std::uint8_t a = 0; a < 3; ++a)
            at[a] = mb_ui::views::paint_text_at(ui.painter(), a == 2 ? 7 : a, "40001", tessel_ui::FontId::monospace(12),
                                                tessel_ui::theme::DARK.code_number, 200, 50);
        empty = mb_ui::views::paint_text_at(ui.painter(), 0, "", tessel_ui::FontId::monospace(12), {}, 10, 10);
        mb_ui::views::wrapped_note(ui, "A long muted note that wraps at the width it is given.", tessel_ui::theme::DARK, 80);
    });
    EXPECT_FLOAT_EQ(at[0].min.x, 200);
    EXPECT_FLOAT_EQ(at[1].centre().x, 200);
    EXPECT_FLOAT_EQ(at[2].max.x, 200);
    EXPECT_FLOAT_EQ(at[0].centre().y, 50);
    EXPECT_GT(at[0].width(), 0);
    EXPECT_FLOAT_EQ(empty.width(), 0);
    EXPECT_EQ(mb_ui::views::grid_id("scan-ranges", "plant", 3), mb_ui::views::grid_id("scan-ranges", "plant", 3));
    EXPECT_NE(mb_ui::views::grid_id("scan-ranges", "plant", 3), mb_ui::views::grid_id("scan-ranges", "plant", 4));
    EXPECT_NE(mb_ui::views::grid_id("scan-ranges", "plant", 3), mb_ui::views::grid_id("scan-ranges", "plan", 3));

    // An icon note wraps its text to the rectangle's width unless told otherwise.
    tessel_ui::Response wide, narrow, kept;
    const mb_ui::views::IconNote note{mb_ui::views::Tone::Warning, tessel_ui::theme::DARK.warn, "No reply",
                                      "Unit 7 did not answer within the timeout on any of three tries."};
    harness.frame([&](tessel_ui::Ui& ui) {
        wide = mb_ui::views::icon_note_in(ui, tessel_ui::Rect({0, 0}, {900, 200}), note);
        narrow = mb_ui::views::icon_note_in(ui, tessel_ui::Rect({0, 300}, {160, 600}), note);
        kept = mb_ui::views::icon_note_in(ui, tessel_ui::Rect({0, 700}, {160, 790}), note, tessel_ui::TextWrap{});
    });
    EXPECT_GT(wide.rect.width(), 100);
    // Half a pixel of tolerance is allowed past the right edge at 160.
    EXPECT_LE(narrow.rect.max.x, 160.5f);
    // The same text takes more lines at 160 wide than at 900, hence the greater height.
    EXPECT_GT(narrow.rect.height(), wide.rect.height());
    EXPECT_GT(kept.rect.width(), 160);  // no wrap: the text runs past the rectangle
}

}  // namespace
