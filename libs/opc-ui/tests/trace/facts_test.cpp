/*
 * Tests what the inspector says about one selected trace message, and what its answers do to the
 * view and the action list. A test adds rows to a TraceStore, keeps the sequence number
 * add_message returns, selects it in a TraceViewState and reads message_facts. The facts are
 * worked out at the time of the call from the row, the store's security setting, its subscriptions
 * and the messages still kept, so the order of adding, setting and reading matters. The store also
 * holds a decode cache for the message last asked for, which two tests look into directly.
 */
#include "trace_messages.hpp"

#include <opc_ui/trace/inspector_rows.hpp>
#include <opc_ui/trace/trace_inspector.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using opc_core::ByteString;
using opc_core::NullableByteString;
using opc_core::NullableString;
using opc_core::Structure;
using opc_core::Variant;
using opc_ui::trace::add_message;
using opc_ui::trace::apply_inspector_answers;
using opc_ui::trace::ByteRange;
using opc_ui::trace::decoded_message;
using opc_ui::trace::message_facts;
using opc_ui::trace::MessageFacts;
using opc_ui::trace::security_note;
using opc_ui::trace::set_subscriptions;
using opc_ui::trace::TraceMessage;
using opc_ui::trace::TraceStore;
using opc_ui::trace::TraceSubscription;
using opc_ui::trace::TraceViewState;
using trace_messages::limited;
using trace_messages::message_with;
using ua_messages::at;
using ua_messages::Bytes;
using ua_messages::list;
using ua_messages::make;
using ua_messages::msg;
using ua_messages::request;
using ua_messages::response;

// Gives each row the same channel, sequence and wall time, so the expected texts can be literals:
// 42,000,000 ns after second 1,709,283,907 reads 09:05:07.042. The default request id matters too:
// a request and a response that both keep 17 pair with each other.
TraceMessage trace_row_with(std::optional<std::string_view> service, Bytes bytes, bool is_response, std::uint32_t request = 17) {
    TraceMessage row = message_with(service, std::move(bytes), is_response, request);
    row.secure_channel_id = 5;
    row.sequence = 51;
    row.wall = {1'709'283'907, 42'000'000};
    return row;
}

// Starts from a new view on each call, so no selected field or scroll request carries over from an
// earlier one. When the message has no facts it records a failure and returns empty facts, which
// lets the test go on without reading an empty optional.
MessageFacts trace_facts_of(TraceStore& store, std::uint64_t seq) {
    TraceViewState view;
    view.selected = seq;
    auto facts = message_facts(store, view);
    EXPECT_TRUE(facts.has_value());
    return facts.value_or(MessageFacts{});
}

// A read of no nodes. Some tests give these bytes to a response row as well, because title, time
// and pairing come from the row's own members and not from the body.
const Bytes facts_read_bytes = msg(request("ReadRequest", 3, {{"NodesToRead", list({})}}));

TEST(TraceFacts, TitleTimeAndChannel) {
    TraceStore store;
    const auto plain = add_message(store, trace_row_with("ReadRequest", facts_read_bytes, false));
    // With no service name, the title is made of "Unknown" and the direction of the row, here
    // UnknownResponse. The token part of the channel line appears for this row, whose token_id is
    // set, and not for the first.
    TraceMessage tokened = trace_row_with(std::nullopt, facts_read_bytes, true);
    tokened.token_id = 9;
    const auto unknown = add_message(store, std::move(tokened));

    const MessageFacts a = trace_facts_of(store, plain);
    EXPECT_EQ(a.title, "ReadRequest");
    EXPECT_EQ(a.subtitle, "req 17 · seq 51");
    EXPECT_EQ(a.time, "09:05:07.042");
    EXPECT_EQ(a.channel, "SecureChannelId 5 · None");
    EXPECT_EQ(a.security_note, std::nullopt);
    // Security belongs to the store, not to a row. The facts in `a` were built before this call
    // and say None; those in `b` are built after it and name the policy, though both rows were
    // added earlier.
    store.messages.set_security(2, 0);
    const MessageFacts b = trace_facts_of(store, unknown);
    EXPECT_EQ(b.title, "UnknownResponse");
    EXPECT_EQ(b.channel, "SecureChannelId 5 · TokenId 9 · Basic128Rsa15");
    TraceViewState none;
    EXPECT_FALSE(message_facts(store, none).has_value());
    // Two ways to have no facts: nothing selected, and a selected sequence number that the store
    // does not hold.
    none.selected = 99;
    EXPECT_FALSE(message_facts(store, none).has_value());
}

// The line is built from parts that appear when they add something. A wire size equal to the
// decoded size is left out (20,000 and 20,000), and so is a chunk count of one. An unknown wire
// size is mentioned in mode 2 and passed over in modes 0 and 1.
TEST(TraceFacts, SizeTexts) {
    struct Case {
        const char* what;
        std::size_t bytes;
        std::optional<std::uint64_t> wire;
        std::uint32_t chunks;
        std::uint8_t mode;
        bool opn;
        const char* text;
    };
    const Case cases[] = {
        {"plain", 1252, std::nullopt, 1, 0, false, "1,252 B decoded"},
        {"on the wire", 1252, 1300, 1, 0, false, "1,252 B decoded · 1,300 B on the wire"},
        {"three chunks", 20000, 20000, 3, 0, false, "20,000 B decoded · 3 chunks"},
        {"open, encrypted", 300, std::nullopt, 1, 2, true, "300 B decoded · wire size unknown (RSA)"},
        {"symmetric, encrypted", 300, std::nullopt, 1, 2, false, "300 B decoded · wire size unknown (RSA)"},
        {"signed", 300, std::nullopt, 2, 1, false, "300 B decoded · 2 chunks"},
    };
    for (const Case& c : cases) {
        TraceStore store;
        // Mode 0 is combined with policy 0 and the other modes with policy 1, so that a signed or
        // encrypted row has a real policy beside it. Each case has its own store, since this
        // setting covers the whole store.
        store.messages.set_security(c.mode == 0 ? 0 : 1, c.mode);
        Bytes bytes(c.bytes, 0);
        // The first three bytes of an OPC UA chunk are its message type. The zero-filled buffer
        // has none, so an OpenSecureChannel row must have it written in.
        if (c.opn) bytes[0] = 'O', bytes[1] = 'P', bytes[2] = 'N';
        TraceMessage row = trace_row_with(std::nullopt, std::move(bytes), false);
        row.wire_size = c.wire;
        row.chunks = c.chunks;
        EXPECT_EQ(trace_facts_of(store, add_message(store, std::move(row))).size, c.text) << c.what;
    }
}

// Follows pairing while old messages are dropped. The store keeps four; sequence numbers go on
// counting, so a pair is a link to a sequence number that can later disappear.
TEST(TraceFacts, TimingAndPairs) {
    TraceStore store = limited(4);
    add_message(store, trace_row_with("ReadRequest", facts_read_bytes, false));
    TraceMessage answer = trace_row_with("ReadResponse", facts_read_bytes, true);
    // 420 µs after t0 is 0.42 ms, which both sides of the pair show with one decimal as 0.4 ms.
    answer.monotonic = trace_messages::t0 + std::chrono::microseconds(420);  // paired by its request id
    add_message(store, std::move(answer));
    add_message(store, trace_row_with("ReadRequest", facts_read_bytes, false, 18));  // no response yet

    const MessageFacts request_facts = trace_facts_of(store, 0);
    EXPECT_EQ(request_facts.answered, "answered in 0.4 ms");
    ASSERT_TRUE(request_facts.pair.has_value());
    EXPECT_EQ(request_facts.pair->label, "Response");
    EXPECT_EQ(request_facts.pair->seq, 1u);
    const MessageFacts response_facts = trace_facts_of(store, 1);
    EXPECT_EQ(response_facts.answered, "0.4 ms after the request");
    EXPECT_EQ(response_facts.pair->label, "Request");
    // Message 2 carries request id 18, which nothing has answered so far, so it has neither a time
    // nor a pair.
    EXPECT_EQ(trace_facts_of(store, 2).answered, std::nullopt);
    EXPECT_FALSE(trace_facts_of(store, 2).pair.has_value());

    // The response comes after its request was dropped: nothing to pair with or jump to.
    add_message(store, trace_row_with("ReadRequest", facts_read_bytes, false, 19));
    // The store now holds messages 1 to 4, and request 18 is still among them as number 2.
    add_message(store, trace_row_with("ReadRequest", facts_read_bytes, false, 20));  // drops 0
    TraceMessage late = trace_row_with("ReadResponse", facts_read_bytes, true, 18);
    late.monotonic = trace_messages::t0 + std::chrono::milliseconds(3);
    // This is message 5, and the store holds 2 to 5. Its request, number 2, is still kept, so both
    // ends can show the 3 ms and the pair link leads to 2.
    const auto late_seq = add_message(store, std::move(late));  // drops 1
    const MessageFacts late_facts = trace_facts_of(store, late_seq);
    EXPECT_EQ(late_facts.answered, "3.0 ms after the request");
    ASSERT_TRUE(late_facts.pair.has_value());
    EXPECT_EQ(late_facts.pair->seq, 2u);
    EXPECT_EQ(trace_facts_of(store, 2).answered, "answered in 3.0 ms");
    TraceMessage orphan = trace_row_with("ReadResponse", facts_read_bytes, true, 19);
    // This is message 6, and the store holds 3 to 6. It answers request 19, which is message 3, so
    // for now it has a pair.
    const auto orphan_seq = add_message(store, std::move(orphan));  // drops 2, request 19 stays
    EXPECT_EQ(trace_facts_of(store, orphan_seq).pair->label, "Request");
    add_message(store, trace_row_with("ReadRequest", facts_read_bytes, false, 21));  // drops 19's request
    // Messages 7 and 8 push out 3 and 4, leaving 5 to 8: both responses are still kept while both
    // of their requests are gone. The link must then be empty, or a jump would lead to a message
    // that is no longer there.
    add_message(store, trace_row_with("ReadRequest", facts_read_bytes, false, 22));
    EXPECT_FALSE(trace_facts_of(store, late_seq).pair.has_value()) << "its request is gone";
    EXPECT_FALSE(trace_facts_of(store, orphan_seq).pair.has_value()) << "its request is gone";
}

// Builds a Publish response whose notification message has no notifications put into it, which is
// what marks a keep-alive. Without `seq` the sequence number stays as make left it.
Bytes keep_alive(std::uint32_t sub, std::optional<std::uint32_t> seq) {
    Structure message = make("NotificationMessage", {});
    if (seq) at(message, "SequenceNumber") = Variant{*seq};
    return msg(response("PublishResponse", 3, 0, {{"SubscriptionId", Variant{sub}}, {"NotificationMessage", Variant{message}}}));
}

// The interval count is named when three things hold together: the subscription is created, its
// count is known, and its id is the one in the message. If one of them fails, the note drops the
// count and keeps the part about the sequence number, which comes from the message itself.
TEST(TraceFacts, KeepAliveNotes) {
    struct Case {
        const char* what;
        TraceSubscription subscription;
        std::uint32_t sub;
        const char* note;
    };
    const Case cases[] = {
        {"known count", {true, 5, true, 10, opc_engine::SubId{1}}, 5,
         "Nothing to report for 10 publishing intervals (MaxKeepAliveCount). Carries the next sequence number, 42, "
         "without using it; nothing to acknowledge."},
        {"count unknown", {true, 5, false, 10, opc_engine::SubId{1}}, 5,
         "Nothing to report. Carries the next sequence number, 42, without using it; nothing to acknowledge."},
        {"not created", {false, 5, true, 10, opc_engine::SubId{1}}, 5,
         "Nothing to report. Carries the next sequence number, 42, without using it; nothing to acknowledge."},
        {"another subscription", {true, 6, true, 10, opc_engine::SubId{1}}, 5,
         "Nothing to report. Carries the next sequence number, 42, without using it; nothing to acknowledge."},
    };
    for (const Case& c : cases) {
        TraceStore store;
        // The message bytes carry just the subscription id. The count of 10 has to come from this
        // table, matched by id: 5 finds it, while a table holding 6 does not.
        set_subscriptions(store, {c.subscription});
        const auto seq = add_message(store, trace_row_with("PublishResponse", keep_alive(c.sub, 42), true));
        EXPECT_EQ(trace_facts_of(store, seq).keep_alive_note, c.note) << c.what;
    }
    TraceStore store;
    // A message that is not a keep-alive gets no note at all, not an empty one.
    EXPECT_EQ(trace_facts_of(store, add_message(store, trace_row_with("ReadRequest", facts_read_bytes, false))).keep_alive_note, std::nullopt);
}

// The note depends on policy, mode and message type. Policy 0 or mode 0 gives none, whatever the
// other says. An OpenSecureChannel has no note in mode 1 and its own text in mode 2, because it is
// protected with the certificates' keys and not with the channel's symmetric ones.
TEST(TraceFacts, SecurityNotes) {
    // Four bytes are enough here, since the message type is in the first three and the rest of the
    // message plays no part in the note.
    const Bytes msg_bytes = {'M', 'S', 'G', 'F'};
    const Bytes opn_bytes = {'O', 'P', 'N', 'F'};
    const std::string signed_256 =
        "This channel is signed, not encrypted: the wire carries these bytes followed by a 32-byte HMAC-SHA256 signature.";
    // Sixteen bytes stay readable because a symmetric chunk starts with message type and chunk
    // flag (4), size (4), channel id (4) and token id (4); encryption begins at the sequence
    // header after them.
    const std::string encrypted_256 =
        "This channel is encrypted. The bytes below are the plaintext: the message as the client encoded it before "
        "sending, or decoded after receiving. On the wire, from byte 16, they are AES-256-CBC ciphertext followed by a "
        "32-byte HMAC-SHA256 signature; bytes 0 to 15 are sent in clear.";
    const std::string encrypted_open =
        "This channel is encrypted. The OpenSecureChannel is signed and encrypted with the certificates' RSA keys: its "
        "size on the wire depends on their lengths and is not shown, and the codec does not decode its body.";
    struct Case {
        std::uint8_t policy;
        std::uint8_t mode;
        // A reference, so a row has to name a vector that outlives the table, as the two locals
        // above do.
        const Bytes& bytes;
        std::optional<std::string> note;
    };
    const Case cases[] = {
        {0, 2, msg_bytes, std::nullopt},
        {1, 0, msg_bytes, std::nullopt},
        {1, 1, msg_bytes, signed_256},
        {1, 1, opn_bytes, std::nullopt},
        {1, 2, msg_bytes, encrypted_256},
        {1, 2, opn_bytes, encrypted_open},
        {5, 2, msg_bytes, encrypted_256},
        // The older policies sign with 20-byte HMAC-SHA1 and the Aes128 ones encrypt with AES-128.
        {2, 1, msg_bytes,
         "This channel is signed, not encrypted: the wire carries these bytes followed by a 20-byte HMAC-SHA1 signature."},
        {3, 2, msg_bytes,
         "This channel is encrypted. The bytes below are the plaintext: the message as the client encoded it before "
         "sending, or decoded after receiving. On the wire, from byte 16, they are AES-256-CBC ciphertext followed by a "
         "20-byte HMAC-SHA1 signature; bytes 0 to 15 are sent in clear."},
        {4, 2, msg_bytes,
         "This channel is encrypted. The bytes below are the plaintext: the message as the client encoded it before "
         "sending, or decoded after receiving. On the wire, from byte 16, they are AES-128-CBC ciphertext followed by a "
         "32-byte HMAC-SHA256 signature; bytes 0 to 15 are sent in clear."},
    };
    // The casts to int make a failure print numbers; a std::uint8_t would be streamed as a
    // character.
    for (const Case& c : cases)
        EXPECT_EQ(security_note(c.policy, c.mode, c.bytes), c.note) << int(c.policy) << "/" << int(c.mode);
}

// Decodes one redacted message and follows it through the cache into the facts: a kind for each
// byte, the replaced password text, the highlight of the selected field and the scroll request
// that is handed over once.
TEST(TraceFacts, DecodeCacheRedactionAndHighlight) {
    Structure identity = make("UserNameIdentityToken", {{"UserName", Variant{NullableString{"operator"}}},
                                                        {"Password", Variant{NullableByteString{ByteString{'*', '*', '*'}}}}});
    const Bytes activate = msg(request("ActivateSessionRequest", 8, {{"UserIdentityToken", ua_messages::object(identity)}}));
    TraceStore store;
    TraceMessage row = trace_row_with("ActivateSessionRequest", activate, false);
    row.redacted = true;
    const auto seq = add_message(store, std::move(row));

    TraceViewState view;
    view.selected = seq;
    view.hex_scroll = true;
    const auto& cache = decoded_message(store, seq);
    ASSERT_TRUE(cache.message.has_value());
    EXPECT_EQ(cache.message->error, std::nullopt);
    // One kind per byte, so a byte's offset is also its index into the kinds.
    EXPECT_EQ(cache.message->byte_kinds.size(), activate.size());
    // The bytes take the same kinds as in the decoder view: the request header's time is a DateTime.
    const auto kinds = opc_ui::trace::byte_kinds(activate.size(), cache.message->fields);
    ASSERT_EQ(kinds.size(), cache.message->byte_kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(cache.message->byte_kinds[i], std::uint8_t(kinds[i])) << i;
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), opc_ui::trace::ByteKind::Time), kinds.end());
    // For a message that decodes to its end, the covered length is the full length. The next test
    // has one that stops early.
    EXPECT_EQ(cache.message->covered, activate.size());
    // selected_field is an index into the decoded field list, so the password's position is looked
    // up by name instead of being written as a number that a change in the message's layout would
    // shift.
    std::optional<std::size_t> password;
    for (std::size_t i = 0; i < cache.message->fields.size(); ++i)
        if (cache.message->fields[i].name == "Password") password = i;
    // ASSERT and not EXPECT, because the next lines dereference the index.
    ASSERT_TRUE(password.has_value());
    EXPECT_EQ(cache.message->fields[*password].value_text, "password redacted");

    view.selected_field = *password;
    // Reading the facts also changes the view: the scroll request moves into the facts and is
    // cleared in the view. A second read therefore reports false, as the last line of the test
    // checks; otherwise the hex would be scrolled back on each frame.
    const auto facts = message_facts(store, view);
    ASSERT_TRUE(facts.has_value());
    EXPECT_TRUE(facts->redacted);
    EXPECT_TRUE(facts->hex_scroll);
    EXPECT_FALSE(view.hex_scroll);  // taken once
    // Reads the field from the store's cache after the facts were built, so the range compared is
    // the one in the decode now held for this message.
    const auto& field = store.decoded->message->fields[*password];
    EXPECT_EQ(facts->highlight, (ByteRange{field.start, field.end}));
    // An index past the field list gives no highlight and is not used to read a field.
    view.selected_field = 100'000;
    EXPECT_EQ(message_facts(store, view)->highlight, std::nullopt);
    EXPECT_FALSE(message_facts(store, view)->hex_scroll);
}

// Asks for a whole message, a cut one and a dropped one in turn. The cache must answer for the
// sequence number asked for and not with what it held before.
TEST(TraceFacts, DecodeCacheFollowsTheSelection) {
    TraceStore store = limited(2);
    Bytes cut = facts_read_bytes;
    // The message ends with the four-byte length of the empty NodesToRead array. Two bytes less
    // cut that length in half, so decoding fails at the very end, after the other fields have been
    // read.
    cut.resize(cut.size() - 2);
    add_message(store, trace_row_with("ReadRequest", facts_read_bytes, false));
    add_message(store, trace_row_with("ReadRequest", cut, false));
    // The checks on `whole` come before the next decoded_message call, because the store has one
    // decode slot and that call fills it for message 1.
    const auto& whole = decoded_message(store, 0);
    EXPECT_EQ(whole.seq, 0u);
    ASSERT_TRUE(whole.message.has_value());
    const auto& broken = decoded_message(store, 1);
    ASSERT_TRUE(broken.message.has_value());
    ASSERT_TRUE(broken.message->error.has_value());  // the fields up to the failure stay
    EXPECT_TRUE(broken.message->error->starts_with("message ends at byte ")) << *broken.message->error;
    EXPECT_FALSE(broken.message->fields.empty());
    EXPECT_LE(broken.message->covered, cut.size());

    TraceViewState view;
    view.selected = 1;
    // The last field is the one nearest the cut, so its range is the one most likely to run past
    // the decoded part.
    view.selected_field = broken.message->fields.size() - 1;
    const auto facts = message_facts(store, view);
    ASSERT_TRUE(facts && facts->highlight);
    EXPECT_LE(facts->highlight->end, broken.message->covered);  // clamped to what was decoded

    add_message(store, trace_row_with("ReadRequest", facts_read_bytes, false));  // drops seq 0
    // A dropped message still gives a cache entry: it carries the number asked for and has no
    // decoded message, so a caller has to test `message` before using it.
    const auto& gone = decoded_message(store, 0);
    EXPECT_EQ(gone.seq, 0u);
    EXPECT_FALSE(gone.message.has_value());
}

}  // namespace

namespace {

// Feeds the inspector's answers by hand and checks the view and the actions. In order, the four
// values are the field picked, the jump to the pair, copying the hex and opening the message in
// the decoder.
TEST(TraceFacts, InspectorAnswers) {
    using opc_ui::action::UiAction;
    namespace action = opc_ui::action;
    TraceStore store;
    // Three bytes that form no valid message: the hex text is made from the raw bytes and needs no
    // decoding.
    add_message(store, trace_row_with("ReadRequest", {0x0A, 0x1B, 0xFF}, false));
    add_message(store, trace_row_with("ReadResponse", {0x00}, true));  // its response

    TraceViewState view;
    view.selected = 0;
    std::vector<UiAction> actions;
    // Both requests in one call give two actions in this order, copy first, with the same text:
    // upper-case byte pairs separated by a space.
    apply_inspector_answers(store, view, {std::nullopt, false, true, true}, actions);
    ASSERT_EQ(actions.size(), 2u);
    const auto* copy = std::get_if<action::CopyText>(&actions[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->label, "Hex");
    EXPECT_EQ(copy->text, "0A 1B FF");
    const auto* decode = std::get_if<action::DecodePastedChunks>(&actions[1]);
    ASSERT_NE(decode, nullptr);
    EXPECT_EQ(decode->text, "0A 1B FF");

    // Picking a field touches the view alone: it stores the index and asks the hex to scroll
    // there. The index is not checked against the message here; message_facts gives no highlight
    // for one that is too large.
    apply_inspector_answers(store, view, {std::size_t{4}, false, false, false}, actions);
    EXPECT_EQ(view.selected_field, 4u);
    EXPECT_TRUE(view.hex_scroll);

    // Both rows have the default request id, so 0 jumps to 1. The selected field is cleared
    // because its index belongs to the fields of the message just left. The action list is added
    // to and not emptied, so its size is still 2.
    apply_inspector_answers(store, view, {std::nullopt, true, false, false}, actions);
    EXPECT_EQ(view.selected, 1u);
    EXPECT_EQ(view.scroll_to, 1u);
    EXPECT_EQ(view.selected_field, std::nullopt);
    EXPECT_EQ(actions.size(), 2u);

    view.selected = 9;  // no longer kept: nothing happens
    // Everything is asked for at once, and still neither the view nor the actions change, since
    // each answer concerns a message that is gone.
    apply_inspector_answers(store, view, {std::size_t{1}, true, true, true}, actions);
    EXPECT_EQ(actions.size(), 2u);
    EXPECT_EQ(view.selected_field, std::nullopt);
}

}  // namespace
