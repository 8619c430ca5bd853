/*
 * Cuts the server's byte stream into chunks and may put a stripped Publish response in the place
 * of the original. The first OPN chunk decides the mode: without security the chunks are
 * inspected, otherwise the stream passes through for good. `feed` holds an unfinished chunk back
 * until a later call completes it, so calls must follow the order of the stream, with one instance
 * per connection.
 */
#include <opc_engine/sim/front_chunks.hpp>

#include <opc_engine/sim/chunk_inspection.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace opc_engine::sim {

namespace {

constexpr std::size_t header_bytes = 8;
constexpr std::string_view none_policy_tail = "SecurityPolicy#None";

std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

bool known_type(const std::uint8_t* p) {
    static constexpr std::array<std::string_view, 5> types{"ACK", "CLO", "ERR", "MSG", "OPN"};
    const std::string_view type(reinterpret_cast<const char*>(p), 3);
    return std::find(types.begin(), types.end(), type) != types.end();
}

}  // namespace

ChunkMode mode_of_open_chunk(std::span<const std::uint8_t> chunk) {
    if (chunk.size() < 16) return ChunkMode::PassThrough;
    // The policy URI's length sits at byte 12, after the 8-byte header and the channel id. It is
    // read as signed, so a null string's -1 falls below the 19 characters of the tail. A length of
    // 47 ends the text at byte 63, and bytes 44 to 62 are compared.
    const auto length = static_cast<std::int32_t>(le32(chunk.data() + 12));
    if (length < static_cast<std::int32_t>(none_policy_tail.size())) return ChunkMode::PassThrough;
    const std::size_t end = 16 + static_cast<std::size_t>(length);
    if (end > chunk.size()) return ChunkMode::PassThrough;
    const std::string_view tail(reinterpret_cast<const char*>(chunk.data()) + end - none_policy_tail.size(), none_policy_tail.size());
    return tail == none_policy_tail ? ChunkMode::Inspect : ChunkMode::PassThrough;
}

std::optional<std::vector<std::uint8_t>> ServerChunks::replacement(std::span<const std::uint8_t> chunk) {
    // The count below rises only for a chunk with notifications while the fault is on; starting
    // from 0, the fifth, the tenth and so on are picked.
    if (mode_ != ChunkMode::Inspect || !is_publish_with_notifications(chunk) || !faults_.on(Fault::LosePublishResponse))
        return std::nullopt;
    // The connection that raises the shared count to a multiple of five strips its response.
    const auto counted = faults_.publish_count.fetch_add(1) + 1;
    if (counted % 5 != 0) return std::nullopt;
    return strip_notifications(chunk);
}

std::span<const std::uint8_t> ServerChunks::feed(std::span<const std::uint8_t> bytes) {
    if (mode_ == ChunkMode::PassThrough) return bytes;
    // A chunk cut by the last read continues here; otherwise the chunks are framed where they lie.
    const bool held_over = !pending_.empty();
    if (held_over) pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    const std::span<const std::uint8_t> input = held_over ? std::span<const std::uint8_t>(pending_) : bytes;
    out_.clear();
    bool changed = false;        // out_ holds the output up to `copied`
    std::size_t copied = 0;
    std::size_t at = 0;
    while (input.size() - at >= header_bytes) {
        const std::uint8_t* start = input.data() + at;
        const std::uint32_t size = le32(start + 4);
        // Without a known type and a size in range the start of the next chunk cannot be found, so
        // inspection ends for this connection.
        if (!known_type(start) || size < header_bytes || size > max_held_chunk) {
            mode_ = ChunkMode::PassThrough;
            break;
        }
        if (input.size() - at < size) break;
        const auto chunk = input.subspan(at, size);
        if (mode_ == ChunkMode::Undecided && std::memcmp(start, "OPN", 3) == 0) mode_ = mode_of_open_chunk(chunk);
        if (auto other = replacement(chunk)) {
            // Takes the untouched bytes since the last replacement, then the new chunk. With
            // chunks at 0, 100 and 160 and the second replaced by 40 bytes, `out_` gets 100 + 40
            // bytes and `copied` becomes 160.
            out_.insert(out_.end(), input.begin() + static_cast<std::ptrdiff_t>(copied), input.begin() + static_cast<std::ptrdiff_t>(at));
            out_.insert(out_.end(), other->begin(), other->end());
            copied = at + size;
            changed = true;
        }
        at += size;
        if (mode_ == ChunkMode::PassThrough) break;
    }
    // Once passing through, the rest goes with what came before it.
    const std::size_t end = mode_ == ChunkMode::PassThrough ? input.size() : at;
    std::span<const std::uint8_t> out = input.first(end);
    // Held-over input lies in `pending_`, which is trimmed below, so its output must be copied
    // first. Unchanged fresh input is returned as a view of the caller's own bytes.
    if (changed || held_over) {
        out_.insert(out_.end(), input.begin() + static_cast<std::ptrdiff_t>(copied), input.begin() + static_cast<std::ptrdiff_t>(end));
        out = out_;
    }
    if (held_over) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(end));
    } else {
        pending_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(end), bytes.end());
    }
    if (mode_ == ChunkMode::PassThrough) {
        pending_.clear();
        pending_.shrink_to_fit();
    }
    return out;
}

}  // namespace opc_engine::sim
