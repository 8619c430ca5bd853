// The plug-in's answers on the application's decoder page: its one decoder, which pasted bytes it
// claims, and the page it draws for them.
#include "plugin_run.hpp"
#include "ua_session_chunks.hpp"

#include <opc_ui/decoder/view.hpp>

#include <gtest/gtest.h>

namespace {

namespace session = opc_ui_test::session;
using session::Bytes;

// `detect_frame` answers with an optional, and this test looks only at whether it holds a value.
// The claimed cases are whole chunks; the others each break one condition of a claim.
TEST(DecoderSlots, OneDecoderThatClaimsUaTcpChunks) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    const auto decoders = run.plugin->decoders();
    ASSERT_EQ(decoders.size(), 1u);
    EXPECT_EQ(decoders[0].id, "ua");
    EXPECT_EQ(decoders[0].label, "OPC UA TCP");

    struct Case {
        const char* name;
        Bytes bytes;
        bool claimed;
    };
    // Kept in a variable because two cases below take a begin and an end iterator from it. Two
    // separate calls of `session::hello()` would give iterators into two different vectors.
    const Bytes hello = session::hello();
    // The eight-byte cut has a complete header, but the header announces more bytes than are
    // there; the seven-byte one does not even hold the header. The `XYZ` and `Q` cases carry the
    // size 8 in little-endian order (8, 0, 0, 0), which matches their real length, so only the
    // type letters can be the cause of the refusal.
    const Case cases[] = {
        {"hello", hello, true},
        {"read", session::read(), true},
        {"open", session::open_request(), true},
        {"error", session::error(0x80130000), true},
        {"a_longer_message_cut_after_its_header", Bytes(hello.begin(), hello.begin() + 8), false},
        {"seven_bytes", Bytes(hello.begin(), hello.begin() + 7), false},
        {"unknown_type", Bytes{'X', 'Y', 'Z', 'F', 8, 0, 0, 0}, false},
        {"bad_chunk_type", Bytes{'M', 'S', 'G', 'Q', 8, 0, 0, 0}, false},
        {"modbus_rtu", Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD}, false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(run.plugin->detect_frame(c.bytes).has_value(), c.claimed) << c.name;
}

// Two messages are joined because the strip is expected once there is more than one to choose
// from. The test then follows a click on the second badge through to the header.
TEST(DecoderSlots, TheDecoderPageShowsThePastedMessages) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    const Bytes bytes = session::join({session::hello(), session::acknowledge()});
    // The same callback is passed to each frame and click, since the page is drawn anew each time.
    // It captures `bytes` by reference, and the bytes stay the same throughout, so the selection
    // made by the click can carry over.
    const auto draw = [&](tessel_ui::Ui& ui) { run.plugin->decode_view(run.host.ctx, bytes, "any name", ui); };
    run.harness.frame(draw);
    const auto strip = run.harness.item("decoder-messages");
    ASSERT_TRUE(strip) << "two messages give the message strip";
    // The harness reads text without its blanks: the count "2 messages", then the number and label
    // of each badge.
    EXPECT_EQ(run.harness.text_in(strip->rect), "2messages1HEL2ACK");
    run.harness.click(run.harness.rect("2 ACK").centre(), draw);
    // One more frame after the click, so that the header read next is drawn with the new
    // selection.
    run.harness.frame(draw);
    EXPECT_NE(run.harness.text_in(run.harness.rect("decoder-header")).find("ACK"), std::string::npos);
}

}  // namespace
