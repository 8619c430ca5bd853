// The messages of one connection's session, or of one loaded recording, as the trace list keeps
// them: the newest 5000 messages within 64 MiB of message bytes, each with its one-line summary,
// and the caches that let the list draw at every frame without walking or decoding them again.
// The host (the server page's trace tab, the recordings page) feeds it on the UI thread; nothing
// here is shared with another thread.
#pragma once

#include <opc_ui/trace/message_summary.hpp>

#include <opc_core/codec/decoder.hpp>
#include <opc_engine/ids.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace opc_ui::trace::view {

struct TraceRow {
    std::optional<std::uint64_t> wire_size;  // the size on the wire, when known
    std::optional<std::uint64_t> pair;       // seq of the request's response, or of the response's request
    std::optional<double> elapsed_ms;        // a response: milliseconds since its request
    std::vector<std::uint8_t> bytes;         // the plaintext message, all chunks joined
    std::optional<std::uint32_t> token_id;
    std::chrono::system_clock::time_point time;
    std::uint64_t seq = 0;     // given by the store on append
    std::uint64_t chunks = 1;  // how many chunks it was sent in
    std::optional<std::string> service;  // "ReadRequest"; none when unknown
    std::uint32_t request_id = 0;
    std::uint32_t header_sequence_number = 0;
    std::uint32_t channel_id = 0;
    bool is_response = false;
    bool aborted = false;   // its last chunk is an abort, its body an Error
    bool redacted = false;  // the engine replaced an identity token's password bytes
};

// A subscription of the session as the host last saw it.
struct TraceSubscription {
    bool created = false;
    std::uint32_t server_id = 0;  // the server's SubscriptionId
    bool keep_alive_known = false;
    std::uint32_t max_keep_alive_count = 0;
    opc_engine::SubId sub_id;
    friend bool operator==(const TraceSubscription&, const TraceSubscription&) = default;
};

// The selected message of one view of the list, and the inspector's one-shot requests.
struct TraceViewState {
    std::optional<std::uint64_t> selected;
    std::optional<std::size_t> selected_field;
    std::optional<std::uint64_t> scroll_to;
    bool hex_scroll = false;
};

inline constexpr std::uint8_t all_groups = 0xFF;

// What the filtered list is made for. A subscription view lists Publish traffic only.
struct ListKey {
    bool paused = false;
    std::uint64_t cutoff = 0;  // while paused, only rows before it
    std::optional<opc_engine::SubId> subscription;
    bool problems_only = false;
    std::uint8_t group = all_groups;  // a service group, or all
};

// Sequence numbers, newest first; shared so that a frame holds it without a copy.
using SeqList = std::shared_ptr<const std::vector<std::uint64_t>>;

struct ListCache {
    ListKey key;
    std::uint64_t version = 0;
    SeqList list;
};

struct CountCache {
    bool paused = false;
    std::uint64_t cutoff = 0;
    std::uint64_t version = 0;
    std::array<std::uint64_t, 3> counts{};  // Publish, Read / Write, Browse / Call
};

// The selected message decoded for the inspector.
struct DecodedMessage {
    std::vector<opc_core::codec::DecodedField> fields;
    std::vector<std::uint8_t> byte_kinds;  // one per message byte
    std::size_t covered = 0;               // bytes the decoding read
    std::optional<std::string> error;
};

struct DecodeCache {
    std::uint64_t seq = 0;
    std::optional<DecodedMessage> message;  // none when the row was no longer kept
};

struct TraceStore {
    std::optional<ListCache> list_cache;
    std::deque<TraceRow> rows;  // oldest at the front
    std::vector<TraceSubscription> subscriptions;
    std::unordered_map<std::uint64_t, MessageSummary> summaries;
    std::uint64_t consumed = 0;  // the host's count of engine trace records taken
    std::uint64_t next_seq = 0;
    std::uint64_t max_rows = 5000;
    std::uint64_t kept_bytes = 0;
    std::uint64_t max_bytes = 64ull * 1024 * 1024;
    std::uint64_t version = 0;  // raised by every append and subscription change
    std::optional<CountCache> count_cache;
    std::uint8_t security_mode = 0;    // 0 None, 1 Sign, 2 SignAndEncrypt
    std::uint8_t security_policy = 0;  // 0 None, 1 Basic256Sha256, 2 Basic128Rsa15, 3 Basic256, 4 Aes128_Sha256_RsaOaep, 5 Aes256_Sha256_RsaPss
    std::optional<DecodeCache> decoded;
    std::map<std::optional<opc_engine::SubId>, TraceViewState> views;
};

// Keeps `row` as the newest message under the next sequence number, summarised as it arrives,
// then drops the oldest while more than one row is kept and either limit is passed (a single
// larger message stays alone). Gives the row's sequence number.
std::uint64_t append_row(TraceStore& store, TraceRow row);

// The kept row with that sequence number, or null.
const TraceRow* row_of(const TraceStore& store, std::uint64_t seq);

// The summary of a kept row, made once and then kept with it; null once the row was dropped.
const MessageSummary* summary_of(TraceStore& store, std::uint64_t seq);

// Replaces the subscription list; a change raises the version.
void set_subscriptions(TraceStore& store, std::vector<TraceSubscription> subscriptions);

// A new session: the kept rows and their summaries go, sequence numbers keep counting.
void restart(TraceStore& store);

}  // namespace opc_ui::trace::view
