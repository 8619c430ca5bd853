/*
 * Turns batches of tap events into copies for a running recording and into updates of the
 * connection's shared record. A batch must reach record_traffic before absorb_traffic, because the
 * latter moves the chunk bytes into the trace and clears the batch. Both get a chunk's sent size
 * from wire_size, the first with the policy and mode passed in, the second with the record's own.
 * The record changes inside one write_quietly call, and whether to wake the window is decided
 * after it.
 */
#include <opc_engine/engine/conn/traffic.hpp>

#include <ua/sec/policy.hpp>

#include <cmath>
#include <limits>
#include <string_view>

namespace opc_engine::engine::conn {
namespace {

// The test subtracts from the maximum instead of adding, so it cannot wrap itself: with b = 5 and
// a two below the maximum, a is above max - 5 and the result stays at the maximum.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint64_t floor_sub(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

// The HMAC length the policy signs MSG chunks with: 20 bytes for the SHA-1 policies, 32 for the
// SHA-256 ones.
std::size_t signature_length(SecurityPolicy policy) {
    using ua::sec::PolicyId;
    switch (policy) {
    case SecurityPolicy::Basic128Rsa15: return ua::sec::policy(PolicyId::Basic128Rsa15).symmetric_signature_size;
    case SecurityPolicy::Basic256: return ua::sec::policy(PolicyId::Basic256).symmetric_signature_size;
    case SecurityPolicy::Basic256Sha256: return ua::sec::policy(PolicyId::Basic256Sha256).symmetric_signature_size;
    case SecurityPolicy::Aes128Sha256RsaOaep:
        return ua::sec::policy(PolicyId::Aes128_Sha256_RsaOaep).symmetric_signature_size;
    case SecurityPolicy::Aes256Sha256RsaPss:
        return ua::sec::policy(PolicyId::Aes256_Sha256_RsaPss).symmetric_signature_size;
    default: return 0;
    }
}

bool is_open_chunk(std::span<const std::uint8_t> chunk) {
    return chunk.size() >= 3 && chunk[0] == 'O' && chunk[1] == 'P' && chunk[2] == 'N';
}

// Returns the caller's `changed` flag, which was worked out as an argument and so still compared
// against the old stored value. An absent `seen` leaves the stored fact alone.
template <class T>
bool merge(std::optional<T>& stored, const std::optional<T>& seen, bool changed) {
    if (!seen) return false;
    stored = seen;
    return changed;
}

// Makes room before adding, so the ring never ends above `limit`. The loop also shrinks a ring
// that a larger limit had filled.
template <class T>
void push_bounded(std::deque<T>& ring, T value, std::size_t limit) {
    if (limit == 0) return;
    while (ring.size() >= limit) ring.pop_front();
    ring.push_back(std::move(value));
}

bool merge_facts(shared::Traffic& t, const TapEvent& e) {
    bool changed = false;
    // A NaN timeout counts as a change each time it is seen, since NaN equals nothing, itself
    // included.
    if (e.revised_session_timeout_ms) {
        const double seen = *e.revised_session_timeout_ms;
        changed |= merge(t.revised_session_timeout_ms, e.revised_session_timeout_ms,
                         !t.revised_session_timeout_ms || std::isnan(seen) || *t.revised_session_timeout_ms != seen);
    }
    if (e.session_name) changed |= merge(t.session_name, e.session_name, t.session_name != e.session_name);
    if (e.security_token) changed |= merge(t.security_token, e.security_token, t.security_token != e.security_token);
    if (e.session_id) changed |= merge(t.session_id, e.session_id, t.session_id != e.session_id);
    return changed;
}

// The seen counters are running totals, while the two rings hold only the recent entries. An event
// with role None returns at once, so the rings age only when publish traffic arrives.
void count_publish(shared::Traffic& t, const TapEvent& e, std::chrono::seconds window) {
    switch (e.publish_role) {
    case PublishRole::None: return;
    case PublishRole::RequestSent:
        t.publish_requests_seen = saturating_add(t.publish_requests_seen, 1);
        push_bounded(t.publish_requests, e.captured_at, t.publish_window_limit);
        break;
    case PublishRole::AnsweredWithWait:
    case PublishRole::AnsweredWithoutWait:
        t.publish_responses_seen = saturating_add(t.publish_responses_seen, 1);
        push_bounded(t.publish_responses,
                     shared::PublishAnswer{e.captured_at, e.publish_role == PublishRole::AnsweredWithWait
                                                              ? e.publish_wait
                                                              : std::nullopt},
                     t.publish_window_limit);
        break;
    case PublishRole::AnsweredCountedOnly: t.publish_responses_seen = saturating_add(t.publish_responses_seen, 1); break;
    case PublishRole::OtherAnswer: break;
    }
    t.publishes_awaiting = e.publishes_awaiting;
    // The window ends at the event's own capture time, not at the present. With a 60 s window and
    // an event at 100 s, entries before 40 s go and one at exactly 40 s stays. Both loops stop at
    // the first entry young enough, so they rely on capture order.
    const auto oldest = e.captured_at - window;
    while (!t.publish_requests.empty() && t.publish_requests.front() < oldest) t.publish_requests.pop_front();
    while (!t.publish_responses.empty() && t.publish_responses.front().at < oldest) t.publish_responses.pop_front();
}

// MSG and CLO chunks carry a token id; the others (OPN, HEL, ACK, ERR) have none.
bool carries_token(std::span<const std::uint8_t> chunk) {
    // Also keeps the three-letter view below inside the chunk.
    if (chunk.size() < 16) return false;
    const std::string_view type(reinterpret_cast<const char*>(chunk.data()), 3);
    return type == "MSG" || type == "CLO";
}

recording::ChunkRecord chunk_record(const TapEvent& e, std::optional<std::uint64_t> wire) {
    recording::ChunkRecord r;
    r.wire_size = wire;
    r.bytes = e.bytes;
    if (carries_token(e.bytes)) r.token_id = e.token_id;
    r.monotonic = e.captured_at;
    r.wall = e.captured_wall;
    r.secure_channel_id = e.secure_channel_id;
    r.sequence_number = e.sequence_number;
    r.request_id = e.request_id;
    r.direction = e.direction;
    r.redacted = e.redacted;
    return r;
}

void drop_oldest(shared::Traffic& t) {
    t.bytes_held = floor_sub(t.bytes_held, t.trace.front().bytes.size());
    t.trace.pop_front();
}

}  // namespace

std::optional<std::uint64_t> wire_size(SecurityPolicy policy, SecurityMode mode, std::span<const std::uint8_t> chunk) {
    const std::uint64_t length = chunk.size();
    if (policy == SecurityPolicy::None || mode == SecurityMode::None) return length;
    // OPN is protected with the certificates' asymmetric keys, whose lengths are not known here.
    if (is_open_chunk(chunk)) return std::nullopt;
    const std::uint64_t signature = signature_length(policy);
    if (mode == SecurityMode::Sign) return length + signature;
    if (length < 16) return std::nullopt;
    // With a 32-byte signature, 40 plaintext bytes give 40 | 15 = 47, plus 1 is 48, plus 32 is 80.
    return (length | 15u) + 1 + signature;  // padded to the block after the padding-size byte
}

void record_traffic(shared::Shared& shared, ConnId conn, const std::vector<TapEvent>& batch, std::uint64_t dropped,
                    SecurityPolicy policy, SecurityMode mode) {
    if (batch.empty() && dropped == 0) return;
    const auto feed = shared.recordings.feed(conn);
    if (!feed) return;
    feed->status->dropped_chunks.fetch_add(dropped);
    for (const auto& e : batch)
        recording::offer_chunk(*feed->queue, *feed->status, chunk_record(e, wire_size(policy, mode, e.bytes)));
}

void absorb_traffic(shared::Shared& shared, ConnId conn, std::vector<TapEvent>& batch, const Limits& limits,
                    std::uint64_t dropped) {
    if (batch.empty() && dropped == 0) return;
    bool facts_changed = false;
    shared.write_quietly([&](shared::State& s, std::uint64_t version) {
        shared::ConnRecord* record = s.connection(conn);
        if (!record) return;
        shared::Traffic& t = record->traffic;
        t.chunks_dropped = saturating_add(t.chunks_dropped, dropped);
        for (auto& e : batch) {
            facts_changed |= merge_facts(t, e);
            count_publish(t, e, limits.publish_window);
            // Braced initialisers run left to right, so wire_size still sees the bytes before the
            // next one moves them out. For the same reason nothing after this statement may read
            // e.bytes.
            shared::TraceEntry entry{wire_size(record->policy, record->mode, e.bytes), std::move(e.bytes),
                                     e.secure_channel_id, e.token_id, e.sequence_number, e.request_id,
                                     e.direction, e.captured_at, e.captured_wall};
            // A trace_limit of 0 means no cap on the entry count, unlike push_bounded, where 0
            // keeps nothing.
            if (t.trace_limit > 0 && t.trace.size() >= t.trace_limit) drop_oldest(t);
            // bytes_held must follow every push and drop of the trace. The budget loop after the
            // batch relies on it, and it spares the newest entry even when that one alone exceeds
            // the budget.
            t.bytes_held = saturating_add(t.bytes_held, entry.bytes.size());
            t.trace.push_back(std::move(entry));
            t.chunks_seen = saturating_add(t.chunks_seen, 1);
        }
        while (t.bytes_held > limits.trace_bytes && t.trace.size() >= 2) drop_oldest(t);
        record->stamp = version;
    });
    batch.clear();
    if (facts_changed || shared.focus.shows_traffic(conn)) shared.notify_change();
}

}  // namespace opc_engine::engine::conn
