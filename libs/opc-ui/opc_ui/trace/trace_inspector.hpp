// The trace inspector: the selected message of the trace list explained, how it pairs with its
// request or response, its time, channel and size, the notes on what was altered or cut, every
// decoded field and its bytes. The list prepares what it shows and handles what it answers.
//
// What it shows of the selected message: its fields decoded once and cached in the store, and the
// texts on timing, size, channel, security and keep-alives that go with them. The session's token
// is masked in what it shows and copies, and the security note says what the wire carries beside
// the plaintext bytes.
//
// What the trace list does with the inspector's answers once the panel is drawn: a clicked field
// highlights its bytes, the partner badge selects the paired message, and the message's bytes are
// copied or opened in the decoder as hex text.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/trace/trace_store.hpp>

#include <opc_core/codec/decoder.hpp>

#include <tessel_ui/memory.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace opc_ui::trace {

struct PairFact {
    std::string label;  // "Response" for a request's partner, "Request" for a response's
    std::uint64_t seq = 0;
};

struct ByteRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

struct MessageFacts {
    std::string title;     // the service name, or UnknownRequest / UnknownResponse
    std::string subtitle;  // "req {} · seq {}"
    std::string time;
    std::string channel;
    std::string size;
    std::optional<std::string> answered;
    std::optional<std::string> keep_alive_note;
    std::optional<std::string> security_note;
    std::optional<PairFact> pair;
    bool redacted = false;
    bool aborted = false;
    std::optional<ByteRange> highlight;  // the selected field's bytes
    bool hex_scroll = false;
};

// Decodes the message `seq` into the store's decode cache unless the cache already holds it; a
// row no longer kept leaves the cache empty for that number.
const DecodeCache& decoded_message(TraceStore& store, std::uint64_t seq);

// The facts of the view's selected message, its decode cache refreshed; none without a kept
// selection. Takes the view's one-shot hex scroll.
std::optional<MessageFacts> message_facts(TraceStore& store, TraceViewState& view);

// "SecureChannelId 5 · TokenId 7 · None"; the policy name by the store's numbering.
std::string_view policy_name(std::uint8_t policy);

// The session's AuthenticationToken proves the session to the server on every request: the
// inspector shows it masked and copies leave it out, as the engine does with a password. Only the
// identifier's bytes are masked, so offsets, sizes and the NodeId's form stay the real ones and a
// copy still decodes.
inline constexpr std::uint8_t mask_byte = '*';

// Masks the identifier bytes of every AuthenticationToken field in `bytes` and marks the field's
// value as redacted. Gives whether anything was masked.
bool redact_tokens(std::vector<std::uint8_t>& bytes, std::span<opc_core::codec::DecodedField> fields);

// The inspector's sentence on what the wire carries beside the plaintext bytes it shows, by the
// channel's security policy and mode.
inline constexpr std::uint8_t security_none = 0;
inline constexpr std::uint8_t sign_only = 1;
inline constexpr std::uint8_t sign_and_encrypt = 2;

// The bytes begin with "OPN".
bool is_open_secure_channel(std::span<const std::uint8_t> bytes);

// None under the policy None, for mode None, and for an OpenSecureChannel that is only signed.
// The cipher and the signature named are those of the policy (policy numbers as the store keeps them).
std::optional<std::string> security_note(std::uint8_t policy, std::uint8_t mode, std::span<const std::uint8_t> bytes);

// --- The inspector panel and what the list does with its answers

struct InspectorAnswers {
    std::optional<std::size_t> clicked_field;  // index into the decode cache's fields
    bool partner_clicked = false;
    bool copy_hex = false;
    bool open_in_decoder = false;
};

// Applies the answers to the view of the selected message, queueing the copy ("Hex") and the
// decoder request with the message bytes as "0A 1B FF" text, the session's token masked.
void apply_inspector_answers(TraceStore& store, TraceViewState& view, const InspectorAnswers& answers,
                             std::vector<action::UiAction>& actions);

struct TraceInspector {
    const MessageFacts& facts;
    const DecodedMessage& decoded;
    std::optional<std::size_t> selected_field;
    tessel_ui::Id salt;  // of the message
};

// The fields list's height: 24 px a field and 30 px of header, within 78..252 px.
float fields_height(std::size_t fields);
// The hex view's height: 20 px a line of 16 bytes and 8 px, at most 212 px.
float hex_height(std::size_t bytes);

// Draws the body; a click on a field, on the partner badge or on "Copy hex" is answered.
void show(tessel_ui::Ui& ui, const TraceInspector& in, InspectorAnswers& answers);
// Draws the foot; a click on "Open in Decoder ›" is answered.
void foot(tessel_ui::Ui& ui, InspectorAnswers& answers);

}  // namespace opc_ui::trace
