// What the trace inspector shows of the selected message: its fields decoded once and cached in
// the store, and the texts on timing, size, channel, security and keep-alives that go with them.
#pragma once

#include <opc_ui/trace/trace_store.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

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

}  // namespace opc_ui::trace
