// The trace inspector beside the trace list in the headless harness: a ReadRequest whose session
// token is masked in the fields, the bytes and the copies; a PublishResponse paired with its
// request; an aborted message; the field a click selects and the byte range it highlights.
#include "screen_text.hpp"
#include "trace_messages.hpp"

#include <opc_ui/trace/list_view.hpp>
#include <opc_ui/trace/trace_inspector.hpp>
#include <opc_ui/views/texts.hpp>

#include <opc_core/codec/reassemble.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using opc_core::ByteString;
using opc_core::NodeId;
using opc_core::Structure;
using opc_core::Variant;
using opc_ui::trace::add_chunk;
using opc_ui::trace::add_message;
using opc_ui::trace::DecodedMessage;
using opc_ui::trace::message_facts;
using opc_ui::trace::message_of;
using opc_ui::trace::show;
using opc_ui::trace::TraceStore;
using opc_ui::trace::TraceViewState;
using tessel_ui::Rect;
using tessel_ui::Ui;
using trace_messages::abort_chunk;
using trace_messages::message_with;
using ua_messages::at;
using ua_messages::Bytes;
using ua_messages::list;
using ua_messages::make;
using ua_messages::msg;
using ua_messages::request;
using ua_messages::response;
using ua_messages::sub;

// None of these bytes equals `'*'`, the fill byte, so a masked identifier can't be mistaken for
// the real one.
const Bytes token_id = {0xC0, 0xFF, 0xEE, 0x11, 0x22};

// A ReadRequest with request handle 6 and request id 9. The token is set after the request is
// built, by replacing `AuthenticationToken` in its header with a NodeId in namespace 1 that has a
// ByteString identifier.
Bytes read_with_token() {
    Structure read = request("ReadRequest", 6, {{"NodesToRead", list({})}});
    at(sub(read, "RequestHeader"), "AuthenticationToken") = Variant{NodeId{1, ByteString(token_id)}};
    return msg(read, 9);
}

// Handle 4 and request id 11 are the same as those of the PublishRequest in the pairing test,
// which makes this its answer.
Bytes publish_answer() {
    Structure message = make("NotificationMessage", {{"SequenceNumber", Variant{12u}}});
    return msg(response("PublishResponse", 4, 0, {{"SubscriptionId", Variant{5u}}, {"NotificationMessage", Variant{message}}}), 11);
}

// One inspector page over its own store. Drawing, clicks and lookups share that store and the view
// state for no subscription, so a test can set the state directly and see it in the next frame.
// Actions pile up in `actions` and are never drained.
struct TracePage {
    tessel_ui::testing::Harness harness;
    TraceStore store;
    std::vector<opc_ui::action::UiAction> actions;

    // The function captures `this`, so it is valid only as long as the page stays where it is.
    std::function<void(Ui&)> draw() {
        return [this](Ui& ui) { show(ui, actions, "test", store, std::nullopt); };
    }
    void frame() { harness.frame(draw()); }
    void click(ImVec2 at) { harness.click(at, draw()); }
    TraceViewState& state() { return view_state(store, std::nullopt); }
    // The selected field is an index into the fields of the message chosen before, so it is
    // cleared along with the change. The frames are drawn before a test asks for rectangles or
    // text.
    void select(std::uint64_t seq) {
        state().selected = seq;
        state().selected_field.reset();
        frame();
        frame();
    }
    // Dereferences the selection, so `select` has to come first.
    const DecodedMessage& decoded() { return *decoded_message(store, *state().selected).message; }
    // Gives the first field of that name. A missing name is reported by the EXPECT, which does not
    // stop the test, and the result is then `fields.size()`, not the index of a field.
    std::size_t field_named(std::string_view name) {
        const auto& fields = decoded().fields;
        const auto it = std::ranges::find_if(fields, [&](const auto& f) { return f.name.view() == name; });
        EXPECT_NE(it, fields.end()) << name;
        return std::size_t(it - fields.begin());
    }
    // The centre of row `index` of the inspector's field list, under its section header.
    ImVec2 field_row(std::size_t index) {
        // Rows are 24 high and begin 30 below the header; the last 12 aims at the row's middle.
        // Row 2 is thus hit 30 + 48 + 12 = 90 below the header. Scrolling is not counted in, so
        // this works only for rows visible at the top of the list.
        const Rect header = harness.rect("Fields");
        return {header.min.x + 80, header.max.y + 30 + 24 * float(index) + 12};
    }
    // Reads just the columns under the "Fields" header, which leaves the neighbouring list out.
    // Lines end in `|` and the words run together, so the expected texts in the tests are written
    // without spaces.
    std::string inspector_text() {
        const Rect panel = harness.rect("Fields");
        std::string out;
        for (const auto& line : harness.text_lines_in(Rect{{panel.min.x, 0}, {panel.max.x, 800}})) out += line + "|";
        return opc_ui_test::without_glyphs(out);
    }
};

TEST(TraceInspector, TheSessionTokenIsMaskedInFieldsBytesAndCopies) {
    TracePage p;
    const Bytes wire = read_with_token();
    const auto seq = add_message(p.store, message_with("ReadRequest", wire, false, 9));
    p.select(seq);

    const auto& fields = p.decoded().fields;
    const auto& token = fields[p.field_named("AuthenticationToken")];
    EXPECT_EQ(token.value_text, "token redacted");
    // Encoding byte 0x05, namespace 1, length 5, then the identifier: only those five bytes go.
    const Bytes& shown = p.decoded().bytes;
    ASSERT_EQ(token.end - token.start, 1 + 2 + 4 + token_id.size());
    // The first seven bytes, up to and including the length, match the wire. With the length
    // intact, the masked chunk can still be decoded.
    EXPECT_EQ(Bytes(shown.begin() + std::ptrdiff_t(token.start), shown.begin() + std::ptrdiff_t(token.start + 7)),
              Bytes(wire.begin() + std::ptrdiff_t(token.start), wire.begin() + std::ptrdiff_t(token.start + 7)));
    // Five bytes are replaced by five, so the offsets of all later fields stay valid.
    EXPECT_EQ(Bytes(shown.begin() + std::ptrdiff_t(token.start + 7), shown.begin() + std::ptrdiff_t(token.end)), Bytes(5, '*'));
    EXPECT_EQ(message_of(p.store, seq)->bytes, wire) << "the store keeps what was traced";

    const std::string secret = opc_ui::views::hex_pairs(token_id);
    // Either button has its own action type; any other action gives an empty text, which then
    // fails the comparison with the hex of `shown`.
    const auto copied = [&](const opc_ui::action::UiAction& a) -> std::string {
        if (const auto* copy = std::get_if<opc_ui::action::CopyText>(&a)) return copy->text;
        if (const auto* decode = std::get_if<opc_ui::action::DecodePastedChunks>(&a)) return decode->text;
        return {};
    };
    p.click(p.harness.rect("Copy hex").centre());
    p.click(p.harness.rect("open-in-decoder").centre());
    ASSERT_EQ(p.actions.size(), 2u);
    for (const auto& action : p.actions) {
        EXPECT_EQ(copied(action), opc_ui::views::hex_pairs(shown));
        EXPECT_EQ(copied(action).find(secret), std::string::npos) << "the token stays out of copies";
    }
    // A copy still decodes field for field, the token's bytes standing in.
    const auto again = opc_core::codec::reassemble::decode_chunk(shown, opc_core::codec::Limits{}, true);
    EXPECT_FALSE(again.error.has_value());
    EXPECT_EQ(again.fields.size(), fields.size());
}

TEST(TraceInspector, AClickedFieldHighlightsItsBytes) {
    TracePage p;
    const auto seq = add_message(p.store, message_with("ReadRequest", read_with_token(), false, 9));
    p.select(seq);
    const std::size_t handle = p.field_named("MessageSize");  // within the rows the list shows at once
    p.click(p.field_row(handle));
    EXPECT_EQ(p.state().selected_field, handle);
    EXPECT_TRUE(p.state().hex_scroll) << "the byte view is asked to bring the field into view";
    p.frame();
    EXPECT_FALSE(p.state().hex_scroll) << "once";
    const auto& field = p.decoded().fields[handle];
    // Works on a copy with `hex_scroll` set again, because the frame just drawn has cleared it in
    // the page's own state.
    TraceViewState view = p.state();
    view.hex_scroll = true;
    const auto facts = message_facts(p.store, view);
    ASSERT_TRUE(facts && facts->highlight);
    EXPECT_EQ(facts->highlight->start, field.start);
    // Message type (3 bytes) and chunk type (1) come before the size, so it covers bytes 4 to 7
    // and `end` is exclusive.
    EXPECT_EQ(facts->highlight->start, 4u);
    EXPECT_EQ(facts->highlight->end, 8u) << "a UInt32 after the message type";
    EXPECT_TRUE(facts->hex_scroll);
}

TEST(TraceInspector, PairingStripAndItsJump) {
    TracePage p;
    const auto asked = add_message(p.store, message_with("PublishRequest", msg(request("PublishRequest", 4, {}), 11), false, 11));
    // Stored under request id 40, which no other message here has, and placed between the pair, so
    // the match can't come from being neighbours.
    const auto lone = add_message(p.store, message_with("ReadRequest", read_with_token(), false, 40));
    const auto answer = add_message(p.store, message_with("PublishResponse", publish_answer(), true, 11));

    p.select(lone);
    EXPECT_FALSE(p.harness.item("Request").has_value());
    EXPECT_FALSE(p.harness.item("Response").has_value()) << "a request without a kept response has no strip";

    p.select(answer);
    EXPECT_NE(p.inspector_text().find("answerstherequest"), std::string::npos) << p.inspector_text();
    p.click(p.harness.rect("Request").centre());
    EXPECT_EQ(p.state().selected, asked);
    // The jump's scroll request is already used up by the frames that the click itself draws.
    EXPECT_EQ(p.state().scroll_to, std::nullopt) << "the grid brought it into view";
    p.frame();
    EXPECT_NE(p.inspector_text().find("isansweredbytheresponse"), std::string::npos) << p.inspector_text();
    EXPECT_TRUE(p.harness.item("Response").has_value());
}

TEST(TraceInspector, AnAbortedMessageSaysSo) {
    TracePage p;
    opc_engine::recording::ChunkRecord chunk;
    chunk.bytes = abort_chunk();
    chunk.request_id = 12;
    chunk.direction = ua::wire::Direction::Sent;
    // Goes in as a raw chunk and not through `add_message`, so the `aborted` mark has to come from
    // putting the chunk together.
    add_chunk(p.store, chunk);
    ASSERT_EQ(p.store.messages.messages().size(), 1u);
    EXPECT_TRUE(p.store.messages.messages()[0].aborted);
    p.select(0);
    const std::string text = p.inspector_text();
    EXPECT_NE(text.find("Thesenderabortedthismessage:itslastchunkisanabort,and|thebodyisanError.|"), std::string::npos) << text;
    EXPECT_NE(text.find("|Bytes" + std::to_string(chunk.bytes.size()) + "Copyhex|"), std::string::npos) << text;
    EXPECT_NE(text.find("|4D534741"), std::string::npos) << "the hex view starts with the chunk's header: " << text;
}

TEST(TraceInspector, Heights) {
    using opc_ui::trace::fields_height;
    using opc_ui::trace::hex_height;
    // The height is 30 + 24 per field, held between 78 and 252. Three fields give 30 + 72 = 102
    // and nine give 246; ten would need 270 and are cut to 252, from where the list scrolls.
    const std::pair<std::size_t, float> fields[] = {{0, 78}, {2, 78}, {3, 102}, {9, 246}, {10, 252}, {400, 252}};
    for (const auto& [n, h] : fields) EXPECT_FLOAT_EQ(fields_height(n), h) << n << " fields";
    // Sixteen bytes fill a line, and the height is 8 + 20 per started line, at most 212. Byte 17
    // starts a second line, hence 48; 160 bytes make ten lines and 208, while 161 would need 228
    // and get 212.
    const std::pair<std::size_t, float> bytes[] = {{16, 28}, {17, 48}, {160, 208}, {161, 212}, {300, 212}};
    for (const auto& [n, h] : bytes) EXPECT_FLOAT_EQ(hex_height(n), h) << n << " bytes";
}

}  // namespace
