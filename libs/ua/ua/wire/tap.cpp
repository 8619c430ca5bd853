#include <ua/wire/tap.hpp>

#include <algorithm>

namespace ua::wire {

void tap_chunk(const ChunkTap& tap, ByteSpan plain, Direction direction) {
    if (!tap) return;
    TapChunk chunk;
    chunk.bytes = plain;
    chunk.direction = direction;
    chunk.body_start = std::min(plain.size(), header_size);
    chunk.body_end = plain.size();
    if (auto secure = parse_secure_chunk(plain)) {
        chunk.token_id = secure->token_id;
        chunk.secure_channel_id = secure->channel_id;
        chunk.sequence_number = secure->sequence_number;
        chunk.request_id = secure->request_id;
        chunk.body_start = secure->body_start;
    }
    tap(chunk);
}

}  // namespace ua::wire
