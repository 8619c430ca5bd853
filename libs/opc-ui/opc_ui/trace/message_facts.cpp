/*
 * Decodes the selected message and puts together the texts that the inspector shows about it.
 * message_facts() finds the row, has decoded_message() decode it into the store's single cache
 * entry, and adds timing, size, pairing and security. Authentication tokens are masked while
 * decoding, in a copy of the bytes and in the field texts, so the cache holds the masked form
 * while the store's row keeps its own bytes. A decode stays cached until another message is asked
 * for, whereas the texts are made anew on each call.
 */
#include <opc_ui/trace/trace_inspector.hpp>

#include <opc_ui/trace/inspector_rows.hpp>
#include <opc_ui/trace/list_view.hpp>
#include <opc_ui/views/texts.hpp>

#include <opc_core/codec/chunk.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace opc_ui::trace {
namespace {

// Indexed by the policy number, as is `protections` further down, so both tables must keep the
// same order.
constexpr std::array<std::string_view, 6> policy_names = {
    "None", "Basic256Sha256", "Basic128Rsa15", "Basic256", "Aes128_Sha256_RsaOaep", "Aes256_Sha256_RsaPss",
};

constexpr std::string_view password_redacted = "password redacted";

// The fields that the decoder returns are kept even when it also reports an error, so both can be
// shown. redact_tokens works in place, hence the copy into `out.bytes` first; it overwrites bytes
// without removing them, so the field offsets still fit afterwards.
DecodedMessage decode(const TraceMessage& row) {
    auto chunk = opc_core::codec::reassemble::decode_chunk(row.bytes, opc_core::codec::Limits{}, true);
    DecodedMessage out;
    out.fields = std::move(chunk.fields);
    if (chunk.error) out.error = opc_core::codec::reassemble::decode_error_text(*chunk.error);
    // The engine already replaced the password bytes; the view must not show the stand-in as data.
    if (row.redacted)
        for (auto& field : out.fields)
            if (!field.is_container && (field.name == "TokenData" || field.name == "Password"))
                field.value_text = password_redacted;
    out.bytes = row.bytes;
    redact_tokens(out.bytes, out.fields);
    // Finds where the furthest field ends, cut to the message's size. In a message of 100 bytes,
    // fields ending at 40 and 96 give 96, and an end of 120 would give 100.
    for (const auto& field : out.fields) out.covered = std::max<std::size_t>(out.covered, field.end);
    out.covered = std::min(out.covered, row.bytes.size());
    for (const ByteKind kind : byte_kinds(row.bytes.size(), out.fields))
        out.byte_kinds.push_back(static_cast<std::uint8_t>(kind));
    return out;
}

// The wire size is named only if it differs: 96 decoded bytes, a wire size of 160 and two chunks
// give "96 B decoded · 160 B on the wire · 2 chunks". An unknown wire size is mentioned only on an
// encrypted channel.
std::string size_text(const TraceStore& store, const TraceMessage& row) {
    const std::uint64_t n = row.bytes.size();
    std::string text = views::format_grouped(static_cast<double>(n), 0) + " B decoded";
    if (row.wire_size && *row.wire_size != n) {
        text += " · " + views::format_grouped(static_cast<double>(*row.wire_size), 0) + " B on the wire";
    } else if (!row.wire_size && store.messages.mode() == sign_and_encrypt) {
        text += " · wire size unknown (RSA)";
    }
    if (row.chunks >= 2) text += fmt::format(" · {} chunks", row.chunks);
    return text;
}

std::string duration_text(double ms) { return duration_number(ms) + " ms"; }

// A request takes its round trip from the response that answered it. Once that response is no
// longer kept, or if it has no time, the request gets no text although it was answered.
std::optional<std::string> answered_text(const TraceStore& store, const TraceMessage& row) {
    if (is_response(row)) {
        if (row.round_trip_ms) return duration_text(*row.round_trip_ms) + " after the request";
        return std::nullopt;
    }
    if (!row.answered_by) return std::nullopt;
    const TraceMessage* answer = message_of(store, *row.answered_by);
    if (answer == nullptr || !answer->round_trip_ms) return std::nullopt;
    return "answered in " + duration_text(*answer->round_trip_ms);
}

// Only the first subscription id is looked up, and the general sentence stays if no created
// subscription matches or its count is not known. With a count of 10 and sequence number 42 the
// text begins "Nothing to report for 10 publishing intervals (MaxKeepAliveCount)." and goes on
// with "Carries the next sequence number, 42, without using it".
std::string keep_alive_text(const TraceStore& store, const MessageSummary& summary) {
    std::string first = "Nothing to report.";
    if (!summary.subscription_ids.empty()) {
        const std::uint32_t server_id = summary.subscription_ids.front();
        for (const auto& subscription : store.subscriptions) {
            if (!subscription.created || subscription.server_id != server_id) continue;
            if (subscription.keep_alive_known)
                first = fmt::format("Nothing to report for {} publishing intervals (MaxKeepAliveCount).",
                                    subscription.max_keep_alive_count);
            break;
        }
    }
    const std::string middle = summary.sequence_number ? fmt::format(", {},", *summary.sequence_number) : std::string();
    return fmt::format("{} Carries the next sequence number{} without using it; nothing to acknowledge.", first, middle);
}

}  // namespace

// A number outside the table reads as "None" as well.
std::string_view policy_name(std::uint8_t policy) {
    return policy < policy_names.size() ? policy_names[policy] : std::string_view("None");
}

// Returns a reference to the store's only entry, so a call for another number replaces what an
// earlier result refers to. A message that is not kept is remembered too, as an entry without a
// decoded message.
const DecodeCache& decoded_message(TraceStore& store, std::uint64_t seq) {
    if (store.decoded && store.decoded->seq == seq) return *store.decoded;
    DecodeCache cache{seq, std::nullopt};
    if (const TraceMessage* row = message_of(store, seq)) cache.message = decode(*row);
    store.decoded = std::move(cache);
    return *store.decoded;
}

std::optional<MessageFacts> message_facts(TraceStore& store, TraceViewState& view) {
    if (!view.selected) return std::nullopt;
    const TraceMessage* row = message_of(store, *view.selected);
    if (row == nullptr) return std::nullopt;
    const DecodeCache& cache = decoded_message(store, row->index);
    const MessageSummary* summary = summary_of(store, row->index);
    const std::uint8_t policy = store.messages.policy();

    MessageFacts facts;
    facts.title = std::string(service_name(*row).value_or(is_response(*row) ? "UnknownResponse" : "UnknownRequest"));
    facts.subtitle = fmt::format("req {} · seq {}", row->request_id, row->sequence);
    facts.time = views::format_clock_ms(unix_ms(row->wall));
    facts.channel = row->token_id ? fmt::format("SecureChannelId {} · TokenId {} · {}", row->secure_channel_id,
                                                *row->token_id, policy_name(policy))
                                  : fmt::format("SecureChannelId {} · {}", row->secure_channel_id, policy_name(policy));
    facts.size = size_text(store, *row);
    facts.answered = answered_text(store, *row);
    if (summary && summary->keep_alive) facts.keep_alive_note = keep_alive_text(store, *summary);
    facts.security_note = security_note(policy, store.messages.mode(), row->bytes);
    // A partner the store no longer keeps cannot be jumped to.
    if (const auto paired = partner(*row); paired && message_of(store, *paired))
        facts.pair = PairFact{is_response(*row) ? "Request" : "Response", *paired};
    facts.redacted = row->redacted;
    facts.aborted = row->aborted;
    // The index is checked against the decoded fields before use. Both ends are then clipped to
    // `covered`: in a message of 100 bytes, a field from 90 to 120 is highlighted from 90 to 100.
    if (view.selected_field && cache.message && *view.selected_field < cache.message->fields.size()) {
        const auto& field = cache.message->fields[*view.selected_field];
        const std::uint64_t covered = cache.message->covered;
        facts.highlight = ByteRange{std::min(field.start, covered), std::min(field.end, covered)};
    }
    // Reading the request clears it, so a second call would find false. The early returns above
    // leave it set, and it waits until there is a message to show.
    facts.hex_scroll = std::exchange(view.hex_scroll, false);
    return facts;
}

namespace {

constexpr std::string_view token_field = "AuthenticationToken";
constexpr std::string_view token_redacted = "token redacted";

// How many bytes of a NodeId precede its identifier: the encoding byte, the namespace and, for a
// String or ByteString identifier, its length.
std::optional<std::size_t> identifier_offset(std::uint8_t encoding) {
    // The low six bits choose the form of the NodeId; the two high bits are flags. An offset of 7
    // is one encoding byte, two of namespace and four of length.
    switch (encoding & 0x3F) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return 7;
    case 4: return 3;
    case 5: return 7;
    default: return std::nullopt;
    }
}

}  // namespace

// Changes both arguments in place, so a caller that needs the original bytes must pass a copy. The
// bytes before the identifier stay readable: a ByteString token from 40 to 79 keeps 40 to 46 and
// has the 32 bytes from 47 to 78 masked.
bool redact_tokens(std::vector<std::uint8_t>& bytes, std::span<opc_core::codec::DecodedField> fields) {
    bool masked = false;
    for (auto& field : fields) {
        if (field.is_container || field.name.view() != token_field) continue;
        const std::size_t end = std::min<std::size_t>(field.end, bytes.size());
        // Skips an empty field or one that starts past the data, since the next line reads the
        // byte at its start.
        if (field.start >= end) continue;
        const auto offset = identifier_offset(bytes[field.start]);
        // An encoding the reader does not know: nothing of it can be told apart, so all of it goes.
        const std::size_t from = std::min(end, std::size_t(field.start) + offset.value_or(0));
        // `from` can equal `end` when the identifier is empty. Nothing is filled then, but the
        // field's text is still replaced and counts as masked.
        std::fill(bytes.begin() + std::ptrdiff_t(from), bytes.begin() + std::ptrdiff_t(end), mask_byte);
        field.value_text = token_redacted;
        masked = true;
    }
    return masked;
}

namespace {

// The symmetric algorithms that protect ordinary messages under one policy. They do not describe
// an OpenSecureChannel, which uses the certificates' RSA keys.
struct Protection {
    std::string_view cipher;
    std::string_view signature;
};

// By policy number: 1 Basic256Sha256, 2 Basic128Rsa15, 3 Basic256, 4 Aes128_Sha256_RsaOaep,
// 5 Aes256_Sha256_RsaPss. The older policies sign with HMAC-SHA1 (20 bytes).
constexpr std::array<Protection, 6> protections = {{
    {"", ""},
    {"AES-256-CBC", "32-byte HMAC-SHA256"},
    {"AES-128-CBC", "20-byte HMAC-SHA1"},
    {"AES-256-CBC", "20-byte HMAC-SHA1"},
    {"AES-128-CBC", "32-byte HMAC-SHA256"},
    {"AES-256-CBC", "32-byte HMAC-SHA256"},
}};

}  // namespace

// The first three bytes of a chunk name its message type. Input shorter than that gives false.
bool is_open_secure_channel(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 'O' && bytes[1] == 'P' && bytes[2] == 'N';
}

// The first test also keeps the table index in range, and it returns before entry 0 could be read.
// For policy 1 on an encrypted channel the note names AES-256-CBC and a 32-byte HMAC-SHA256.
std::optional<std::string> security_note(std::uint8_t policy, std::uint8_t mode, std::span<const std::uint8_t> bytes) {
    if (policy == 0 || policy >= protections.size() || mode == security_none) return std::nullopt;
    const Protection& p = protections[policy];
    const bool opn = is_open_secure_channel(bytes);
    if (mode == sign_only) {
        // The table's HMAC signature does not apply to an OpenSecureChannel, so no note is given.
        if (opn) return std::nullopt;
        return fmt::format("This channel is signed, not encrypted: the wire carries these bytes followed by a {} signature.",
                           p.signature);
    }
    if (mode != sign_and_encrypt) return std::nullopt;
    if (opn)
        return std::string(
            "This channel is encrypted. The OpenSecureChannel is signed and encrypted with the certificates' RSA keys: "
            "its size on the wire depends on their lengths and is not shown, and the codec does not decode its body.");
    // The 16 clear bytes are the 8-byte message header, the 4-byte SecureChannelId and the 4-byte
    // TokenId, which the receiver needs to find the keys before it can decrypt the rest.
    return fmt::format(
        "This channel is encrypted. The bytes below are the plaintext: the message as the client encoded it before "
        "sending, or decoded after receiving. On the wire, from byte 16, they are {} ciphertext followed by a {} "
        "signature; bytes 0 to 15 are sent in clear.",
        p.cipher, p.signature);
}

}  // namespace opc_ui::trace
