// The bounded list of messages behind the OPC UA trace views, filled chunk by chunk from a
// recording or from the live tap: the chunks of each message joined, the service named from the
// body's type id, every response paired with its request, and only the most recent messages
// kept (by count and by bytes; the newest is always kept). The views may keep each message's
// decoded form beside it; it goes when its message goes.
#pragma once

#include <opc_engine/recording/chunk_record.hpp>

#include <opc_core/codec/chunk.hpp>
#include <opc_core/codec/schema.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace opc_engine::recording::library {

inline constexpr std::uint64_t max_trace_messages = 5000;
inline constexpr std::uint64_t max_trace_bytes = 64ull << 20;
// Messages begun and not finished; a stream of chunks that never end cannot grow the store.
inline constexpr std::size_t max_pending_groups = 256;

struct TraceMessage {
    std::uint64_t index = 0;  // counts every message the store took
    std::vector<std::uint8_t> bytes;  // the joined chunks, or the final chunk when they do not join
    std::uint32_t chunks = 0;
    std::uint32_t request_id = 0;
    ua::wire::Direction direction = ua::wire::Direction::Sent;
    std::uint32_t sequence = 0;  // the first chunk's sequence number
    std::uint32_t secure_channel_id = 0;
    std::optional<std::uint32_t> token_id;
    std::optional<std::uint64_t> wire_size;  // when every chunk had one
    WallTime wall;                           // of the first chunk
    std::chrono::steady_clock::time_point monotonic;  // of the final chunk
    const opc_core::codec::Schema* service = nullptr;
    bool aborted = false;
    bool redacted = false;
    std::optional<std::uint64_t> answered_by;  // a request's response
    std::optional<std::uint64_t> answers;      // a response's request
    std::optional<double> round_trip_ms;
};

// The numbers the decoders take for the manifest's texts; other texts are 0.
std::uint8_t policy_number(std::string_view policy);
std::uint8_t mode_number(std::string_view mode);

class TraceStore {
public:
    TraceStore() : TraceStore(0, 0) {}
    explicit TraceStore(std::uint8_t policy, std::uint8_t mode, std::uint64_t max_messages = max_trace_messages,
                        std::uint64_t max_bytes = max_trace_bytes);

    // Takes one chunk; a message is added when it is the last of one.
    void add(const ChunkRecord& chunk);
    // Takes a message already joined: it gets the next index and is paired like any other.
    // Gives its index.
    std::uint64_t add_message(TraceMessage message);
    // A new session: every message, unfinished chunk and open request goes; indexes keep counting,
    // so a number a view holds never names a message of the new session.
    void clear();
    // Chunks were lost between those taken and the next: the messages begun so far can never be
    // completed, so they go; the messages kept stay.
    void drop_unfinished() { pending_.clear(); }
    // The channel's security as a live session reports it; a recording's comes with the store.
    void set_security(std::uint8_t policy, std::uint8_t mode) { policy_ = policy, mode_ = mode; }

    const std::deque<TraceMessage>& messages() const { return messages_; }
    const TraceMessage* find(std::uint64_t index) const;
    // The decoded form a view kept for the message of that index. Adding chunks never fills this;
    // a form for a message that is no longer kept is not taken.
    const opc_core::codec::reassemble::DecodedChunk* decoded(std::uint64_t index) const;
    void keep_decoded(std::uint64_t index, opc_core::codec::reassemble::DecodedChunk form);
    std::size_t decoded_count() const { return decoded_.size(); }
    std::uint64_t total() const { return total_; }
    // The index of the oldest message kept (total() when none is).
    std::uint64_t first() const { return total_ - messages_.size(); }
    std::uint64_t max_messages() const { return max_messages_; }
    std::uint64_t max_bytes() const { return max_bytes_; }
    std::uint64_t bytes() const { return bytes_; }
    std::size_t pending() const { return pending_.size(); }
    std::uint8_t policy() const { return policy_; }
    std::uint8_t mode() const { return mode_; }

private:
    struct Group {
        std::vector<std::vector<std::uint8_t>> chunks;
        std::uint32_t secure_channel_id = 0;
        std::optional<std::uint32_t> token_id;
        std::uint32_t sequence = 0;
        WallTime wall;
        std::optional<std::uint64_t> wire_size;
        bool every_size = true;
        bool redacted = false;
    };
    std::unordered_map<std::uint64_t, Group> pending_;
    std::deque<TraceMessage> messages_;
    std::unordered_map<std::uint32_t, std::uint64_t> open_requests_;
    std::unordered_map<std::uint64_t, opc_core::codec::reassemble::DecodedChunk> decoded_;
    std::uint64_t total_ = 0;
    std::uint64_t bytes_ = 0;
    std::uint64_t max_messages_;
    std::uint64_t max_bytes_;
    std::uint8_t policy_;
    std::uint8_t mode_;
};

}  // namespace opc_engine::recording::library
