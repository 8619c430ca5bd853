/*
 * Turns a stream of chunks into a bounded list of paired messages. add() collects chunks in
 * pending_ by direction and request id; the final one takes the group out, names the service from
 * the first chunk, joins the bytes and passes the message to add_message(), which gives the index,
 * pairs a response with its request and drops the oldest messages over the limits. Indexes are
 * consecutive, so an index less first() is the place in the deque.
 */
#include <opc_engine/recording/trace_store.hpp>

#include <opc_core/codec/reassemble.hpp>

#include <hvx_core/byte_order.hpp>

#include <array>
#include <utility>

namespace opc_engine::recording::library {
namespace {

using Bytes = std::vector<std::uint8_t>;
using hvx_core::le16;
using hvx_core::le32;

// A request and its response share the request id, so the direction goes into the high half:
// direction 1 with request 7 gives 0x100000007, and the chunks of the two never mix.
std::uint64_t group_key(ua::wire::Direction direction, std::uint32_t request_id) {
    return std::uint64_t(direction) << 32 | request_id;
}

bool kind_is(const Bytes& chunk, std::string_view kind) {
    return chunk.size() >= 3 && std::string_view(reinterpret_cast<const char*>(chunk.data()), 3) == kind;
}

// Where the body starts in a message's first chunk, when its kind carries a service.
std::optional<std::size_t> body_at(const Bytes& chunk) {
    // Message header 12 bytes, token id 4, sequence header 8: the body starts at 24.
    if (kind_is(chunk, "MSG") || kind_is(chunk, "CLO")) return 24;
    if (!kind_is(chunk, "OPN") || chunk.size() < 16) return std::nullopt;
    // An OPN chunk has three length-prefixed fields where the others have a token id. Lengths 10,
    // -1 and -1 move this from 12 to 26, 30 and 34, and the body starts at 42. The result may lie
    // past the chunk's end, which service_of() tests.
    std::size_t at = 12;
    // The policy URI, the sender certificate and the receiver's thumbprint; a negative length is empty.
    for (int field = 0; field < 3; ++field) {
        if (at + 4 > chunk.size()) return std::nullopt;
        const auto length = static_cast<std::int32_t>(le32(chunk, at));
        at += 4 + (length > 0 ? std::size_t(length) : 0);
    }
    return at + 8;  // past the sequence header
}

const opc_core::codec::Schema* service_of(const Bytes& chunk) {
    const auto at = body_at(chunk);
    if (!at || *at >= chunk.size()) return nullptr;
    const std::size_t left = chunk.size() - *at;
    const std::uint8_t* b = chunk.data() + *at;
    std::optional<std::uint32_t> id;
    // The low six bits give the NodeId encoding; the top two are flags. Only namespace 0 is taken:
    // bytes 01 00 77 02 give id 0x0277, which is 631. Another form or a short body leaves no id
    // and so no service.
    switch (b[0] & 0x3F) {
    case 0:
        if (left >= 2) id = b[1];
        break;
    case 1:
        if (left >= 4 && b[1] == 0) id = le16(b, 2);
        break;
    case 2:
        if (left >= 7 && le16(b, 1) == 0) id = le32(b, 3);
        break;
    default:
        break;
    }
    return id ? opc_core::codec::structure_by_encoding_id(*id) : nullptr;
}

template <std::size_t N>
std::uint8_t number_in(std::string_view text, const std::array<std::string_view, N>& names) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == text) return std::uint8_t(i + 1);
    return 0;
}

}  // namespace

std::uint8_t policy_number(std::string_view policy) {
    static constexpr std::array<std::string_view, 5> names = {"Basic256Sha256", "Basic128Rsa15", "Basic256",
                                                              "Aes128_Sha256_RsaOaep", "Aes256_Sha256_RsaPss"};
    return number_in(policy, names);
}

std::uint8_t mode_number(std::string_view mode) {
    static constexpr std::array<std::string_view, 2> names = {"Sign", "SignAndEncrypt"};
    return number_in(mode, names);
}

TraceStore::TraceStore(std::uint8_t policy, std::uint8_t mode, std::uint64_t max_messages, std::uint64_t max_bytes)
    : max_messages_(max_messages), max_bytes_(max_bytes), policy_(policy), mode_(mode) {}

const TraceMessage* TraceStore::find(std::uint64_t index) const {
    if (index < first() || index >= total_) return nullptr;
    return &messages_[index - first()];
}

const opc_core::codec::reassemble::DecodedChunk* TraceStore::decoded(std::uint64_t index) const {
    const auto found = decoded_.find(index);
    return found == decoded_.end() ? nullptr : &found->second;
}

void TraceStore::keep_decoded(std::uint64_t index, opc_core::codec::reassemble::DecodedChunk form) {
    if (find(index)) decoded_.insert_or_assign(index, std::move(form));
}

void TraceStore::add(const ChunkRecord& chunk) {
    const std::uint64_t key = group_key(chunk.direction, chunk.request_id);
    Group& group = pending_[key];
    if (group.chunks.empty()) {
        group.secure_channel_id = chunk.secure_channel_id;
        group.token_id = chunk.token_id;
        // The sequence number the tap parsed: the bytes of an OPN, HEL or ACK chunk hold none at a
        // fixed place.
        group.sequence = chunk.sequence_number;
        group.wall = chunk.wall;
    }
    // One chunk without a size leaves the total empty for good: sizes 100, none and 50 give none,
    // not 150.
    if (chunk.wire_size && group.every_size)
        group.wire_size = group.wire_size.value_or(0) + *chunk.wire_size;
    else
        group.every_size = false, group.wire_size.reset();
    group.redacted |= chunk.redacted;
    group.chunks.push_back(chunk.bytes);
    if (chunk.intermediate()) {
        // At 257 open groups all but the one just fed are dropped at once.
        if (pending_.size() > max_pending_groups) std::erase_if(pending_, [&](const auto& kv) { return kv.first != key; });
        return;
    }
    Group done = std::move(pending_.extract(key).mapped());
    TraceMessage m;
    m.chunks = std::uint32_t(done.chunks.size());
    m.request_id = chunk.request_id;
    m.direction = chunk.direction;
    m.sequence = done.sequence;
    m.secure_channel_id = done.secure_channel_id;
    m.token_id = done.token_id;
    m.wire_size = done.wire_size;
    m.wall = done.wall;
    // The final chunk's time in both directions, so a round trip runs from the end of the request
    // to the end of the response.
    m.monotonic = chunk.monotonic;
    m.redacted = done.redacted;
    m.service = service_of(done.chunks.front());
    if (auto joined = opc_core::codec::reassemble::reassemble_chunks(done.chunks)) {
        m.bytes = std::move(*joined);
        m.aborted = chunk.bytes.size() >= 4 && chunk.bytes[3] == 'A';
    } else {
        m.bytes = chunk.bytes;
    }
    add_message(std::move(m));
}

void TraceStore::clear() {
    pending_.clear();
    messages_.clear();
    open_requests_.clear();
    decoded_.clear();
    bytes_ = 0;
}

std::uint64_t TraceStore::add_message(TraceMessage m) {
    m.index = total_;
    m.answered_by.reset();
    m.answers.reset();
    m.round_trip_ms.reset();
    if (m.direction == ua::wire::Direction::Sent) {
        // A request id used again points to the newer request. The extract() below takes the entry
        // out, so a second response with that id stays unpaired.
        open_requests_[m.request_id] = m.index;
    } else if (const auto open = open_requests_.extract(m.request_id)) {
        const std::uint64_t oldest = first();
        if (open.mapped() >= oldest) {
            TraceMessage* request = &messages_[open.mapped() - oldest];
            request->answered_by = m.index;
            m.answers = request->index;
            const std::chrono::duration<double, std::milli> took = m.monotonic - request->monotonic;
            m.round_trip_ms = took.count() > 0 ? took.count() : 0.0;
        }
    }
    bytes_ += m.bytes.size();
    messages_.push_back(std::move(m));
    ++total_;
    // With 40 and 30 MiB held against a limit of 64, the older 40 goes and the 30 stays. The
    // decoded form goes first, while the front message still holds its index.
    while (messages_.size() > 1 && (messages_.size() > max_messages_ || bytes_ > max_bytes_)) {
        bytes_ -= messages_.front().bytes.size();
        if (!decoded_.empty()) decoded_.erase(messages_.front().index);
        messages_.pop_front();
    }
    // Requests never answered would pile up here. Those whose message is gone are erased, which
    // leaves at most one entry for each message kept.
    if (open_requests_.size() > max_messages_) {
        const std::uint64_t oldest = first();
        std::erase_if(open_requests_, [&](const auto& kv) { return kv.second < oldest; });
    }
    return total_ - 1;
}

}  // namespace opc_engine::recording::library
