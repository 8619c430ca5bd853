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
    const auto length = static_cast<std::int32_t>(le32(chunk.data() + 12));
    if (length < static_cast<std::int32_t>(none_policy_tail.size())) return ChunkMode::PassThrough;
    const std::size_t end = 16 + static_cast<std::size_t>(length);
    if (end > chunk.size()) return ChunkMode::PassThrough;
    const std::string_view tail(reinterpret_cast<const char*>(chunk.data()) + end - none_policy_tail.size(), none_policy_tail.size());
    return tail == none_policy_tail ? ChunkMode::Inspect : ChunkMode::PassThrough;
}

void ServerChunks::forward(std::span<const std::uint8_t> chunk, std::vector<std::uint8_t>& out) {
    if (mode_ == ChunkMode::Inspect && is_publish_with_notifications(chunk) && faults_.on(Fault::LosePublishResponse)) {
        // The connection that raises the shared count to a multiple of five strips its response.
        const auto counted = faults_.publish_count.fetch_add(1) + 1;
        if (counted % 5 == 0)
            if (auto stripped = strip_notifications(chunk)) {
                out.insert(out.end(), stripped->begin(), stripped->end());
                return;
            }
    }
    out.insert(out.end(), chunk.begin(), chunk.end());
}

std::vector<std::uint8_t> ServerChunks::feed(std::span<const std::uint8_t> bytes) {
    if (mode_ == ChunkMode::PassThrough) return {bytes.begin(), bytes.end()};
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    std::vector<std::uint8_t> out;
    std::size_t at = 0;
    while (pending_.size() - at >= header_bytes) {
        const std::uint8_t* start = pending_.data() + at;
        const std::uint32_t size = le32(start + 4);
        if (!known_type(start) || size < header_bytes || size > max_held_chunk) {
            mode_ = ChunkMode::PassThrough;
            break;
        }
        if (pending_.size() - at < size) break;
        const std::span<const std::uint8_t> chunk(start, size);
        if (mode_ == ChunkMode::Undecided && std::memcmp(start, "OPN", 3) == 0) mode_ = mode_of_open_chunk(chunk);
        forward(chunk, out);
        at += size;
        if (mode_ == ChunkMode::PassThrough) break;
    }
    if (mode_ == ChunkMode::PassThrough) {
        out.insert(out.end(), pending_.begin() + static_cast<std::ptrdiff_t>(at), pending_.end());
        pending_.clear();
        pending_.shrink_to_fit();
    } else {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return out;
}

}  // namespace opc_engine::sim
