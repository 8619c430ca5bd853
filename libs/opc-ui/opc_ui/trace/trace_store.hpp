// The messages of one connection's session, or of one loaded recording, as the trace list keeps
// them: the engine's trace store joins, names, pairs and bounds them (the newest 5000 messages
// within 64 MiB of message bytes); beside it each kept message's one-line summary and whether it
// shows a problem, and the caches that let the list draw at every frame without walking or
// decoding them again.
// The host (the server page's trace tab, the recordings page) feeds it on the UI thread; nothing
// here is shared with another thread.
//
// What the trace list shows of its store: the per-group counts of its toolbar and the filtered
// list of sequence numbers, each rebuilt only when the store's version or the filter moved. The
// filter groups go by the start of a traced message's service name.
#pragma once

#include <opc_ui/trace/message_summary.hpp>

#include <opc_core/codec/decoder.hpp>

#include <opc_engine/ids.hpp>
#include <opc_engine/recording/chunk_record.hpp>
#include <opc_engine/recording/trace_store.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::trace {

// A kept message: the engine's joined message with its pairing and round trip.
using opc_engine::recording::library::TraceMessage;

// A subscription of the session as the host last saw it.
struct TraceSubscription {
    bool created = false;
    std::uint32_t server_id = 0;  // the server's SubscriptionId
    bool keep_alive_known = false;
    std::uint32_t max_keep_alive_count = 0;
    opc_engine::SubId sub_id;
    friend bool operator==(const TraceSubscription&, const TraceSubscription&) = default;
};

inline constexpr std::uint8_t all_groups = 0xFF;

// One view of the list: its filters, its pause, the selected message and the inspector's one-shot
// requests.
struct TraceViewState {
    bool paused = false;
    std::uint64_t cutoff = 0;  // the store's next index when Pause was pressed
    bool problems_only = false;
    std::uint8_t group = all_groups;
    std::optional<std::uint64_t> selected;
    std::optional<std::size_t> selected_field;
    std::optional<std::uint64_t> scroll_to;
    bool hex_scroll = false;
};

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
    std::vector<std::uint8_t> bytes;  // as shown and copied: the session's token masked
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
    opc_engine::recording::library::TraceStore messages;  // with the channel's security mode and policy
    std::optional<ListCache> list_cache;
    std::vector<TraceSubscription> subscriptions;
    std::map<std::uint64_t, MessageSummary> summaries;  // by message index, only for kept messages
    // One per kept message, oldest first: its summary's problem verdict, taken as it arrives.
    // Problems only reads these, so its list never waits on a summary being made.
    std::deque<bool> problem_marks;
    std::uint64_t consumed = 0;  // the host's count of engine trace records taken
    std::uint64_t version = 0;   // raised by every new message and subscription change
    std::optional<CountCache> count_cache;
    std::optional<DecodeCache> decoded;
    std::map<std::optional<opc_engine::SubId>, TraceViewState> views;
};

// Takes one tapped chunk; a message it completes is summarised as it arrives, and the summaries
// of the messages the store dropped to make room go with them.
void add_chunk(TraceStore& store, const opc_engine::recording::ChunkRecord& chunk);

// Takes a message already joined, as `add_chunk` does with a completed one. Gives its index.
std::uint64_t add_message(TraceStore& store, TraceMessage message);

// The kept message with that index, or null.
const TraceMessage* message_of(const TraceStore& store, std::uint64_t seq);

// The summary of a kept message, made once and then kept with it; null once the message was dropped.
const MessageSummary* summary_of(TraceStore& store, std::uint64_t seq);

// Whether the kept message with that index shows a problem, as its summary tells; false for a
// message no longer kept.
bool shows_problem(const TraceStore& store, std::uint64_t seq);

// "ReadRequest"; none when the body's type id named no service.
std::optional<std::string_view> service_name(const TraceMessage& message);

bool is_response(const TraceMessage& message);

// The paired request of a response, or response of a request, when there is one.
std::optional<std::uint64_t> partner(const TraceMessage& message);

// Replaces the subscription list; a change raises the version.
void set_subscriptions(TraceStore& store, std::vector<TraceSubscription> subscriptions);

// A new session: the kept messages, their summaries and the unfinished chunks go, numbers keep
// counting, and the count of engine records taken starts again.
void restart(TraceStore& store);

// --- What the list shows of the store

// 0 Publish, 1 Read / Write, 2 Browse / Call, 3 anything else (also no name). Case-sensitive.
std::uint8_t service_group(std::optional<std::string_view> service);

// The rows that pass the pause and group filters, newest first.
std::vector<std::uint64_t> filtered_rows(const TraceStore& store, const ListKey& key);

// The list for `key`: the cached one when it was made for the same filter at the current version,
// else rebuilt (a subscription reads the rows' summaries, Problems only their problem marks) and
// cached.
SeqList filtered_list(TraceStore& store, const ListKey& key);

// Publish, Read / Write and Browse / Call messages among the kept rows (before `cutoff` while
// paused); the subscription filter and Problems only do not change them.
std::array<std::uint64_t, 3> group_counts(TraceStore& store, bool paused, std::uint64_t cutoff);

}  // namespace opc_ui::trace
