/*
 * Keeps a copy of each connection's traced chunks and draws it. At each draw follow_trace finds or
 * makes the copy, takes the engine's read lock and lets feed_from_record append the chunks not
 * taken yet; trace_tab then shows the store. The store's consumed count, compared with the
 * engine's running chunks_seen, tells what is new, what was lost and when the log began again.
 */
#include <opc_ui/trace/tab.hpp>

#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/trace/list_view.hpp>

#include <opc_engine/recording/activate_session_chunk.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <algorithm>
#include <string_view>
#include <vector>

namespace opc_ui::trace {

TraceState& follow_trace(const live::EngineView& live, TraceStates& states, std::string_view conn_id) {
    auto found = states.find(conn_id);
    // The key string is built only for a new connection; the lookup itself works on the
    // string_view.
    if (found == states.end()) found = states.emplace(std::string(conn_id), TraceState{}).first;
    TraceState& state = found->second;
    const live::LiveEntry* entry = live.entry(conn_id);
    if (!entry || !live.shared) return state;  // the copy stays as it was
    live.shared->read([&](const opc_engine::engine::shared::State& engine) {
        const opc_engine::engine::shared::ConnRecord* record = engine.connection(entry->conn);
        if (!record) return;  // not yet, or no longer: the copy stays as it was
        // The count check in feed_from_record cannot catch every reconnect: with 40 chunks
        // consumed and 60 already seen on the new connection, the count did not fall and the first
        // 40 would be skipped. The restart therefore has to come before the feed.
        if (state.followed && *state.followed != entry->conn) restart(state.store);
        state.followed = entry->conn;
        feed_from_record(state.store, *record);
    });
    return state;
}

void forget_trace(TraceStates& states, std::string_view conn_id) {
    if (const auto found = states.find(conn_id); found != states.end()) states.erase(found);
}

void trace_tab(tessel_ui::Ui& ui, const TracePage& page, std::vector<action::UiAction>& queue, std::string_view conn_id,
               std::optional<opc_engine::SubId> subscription) {
    if (!page.live || !page.live->shared || !page.states) {
        tessel_ui::widgets::empty_state(ui, tessel_ui::icons::arrow_left_right, "No wire traffic",
                                        "This is the fixture: no session sends or receives messages. Run without "
                                        "OPC_UI_FIXTURE to see the bench simulator's trace.");
        return;
    }
    TraceState& state = follow_trace(*page.live, *page.states, conn_id);
    show(ui, queue, conn_id, state.store, subscription);
}

namespace {

namespace shared = opc_engine::engine::shared;

bool carries_token(const std::vector<std::uint8_t>& chunk) {
    // Message header, channel id and token id take 16 bytes together. The check also covers the
    // three bytes read next.
    if (chunk.size() < 16) return false;
    const std::string_view kind(reinterpret_cast<const char*>(chunk.data()), 3);
    return kind == "MSG" || kind == "CLO";
}

std::vector<TraceSubscription> subscriptions_of(const shared::ConnRecord& record) {
    std::vector<TraceSubscription> out;
    out.reserve(record.subs.subscriptions.size());
    for (const shared::SubState& sub : record.subs.subscriptions) {
        TraceSubscription s;
        // The flags keep an unknown number apart from a real 0, since both are stored as 0 below.
        s.created = sub.server_id.has_value();
        s.server_id = sub.server_id.value_or(0);
        s.keep_alive_known = sub.revised_keep_alive_count.has_value();
        s.max_keep_alive_count = sub.revised_keep_alive_count.value_or(0);
        s.sub_id = sub.sub;
        out.push_back(s);
    }
    return out;
}

}  // namespace

opc_engine::recording::ChunkRecord chunk_of(const shared::TraceEntry& entry) {
    opc_engine::recording::ChunkRecord r;
    r.wire_size = entry.wire_size;
    r.bytes = entry.bytes;
    // In other chunks, such as an OPN, no token id follows the channel id, so the field is left
    // unset.
    if (carries_token(entry.bytes)) r.token_id = entry.token_id;
    r.monotonic = entry.captured_at;
    r.wall = entry.captured_wall;
    r.secure_channel_id = entry.secure_channel_id;
    r.sequence_number = entry.sequence_number;
    r.request_id = entry.request_id;
    r.direction = entry.direction;
    // The engine masked the secret before it kept the chunk; the flag tells the views so.
    r.redacted = opc_engine::recording::library::is_activate_session_chunk(entry.direction == ua::wire::Direction::Received, entry.bytes);
    return r;
}

void feed_from_record(TraceStore& store, const shared::ConnRecord& record) {
    store.messages.set_security(static_cast<std::uint8_t>(record.policy), static_cast<std::uint8_t>(record.mode));
    set_subscriptions(store, subscriptions_of(record));
    const shared::Traffic& traffic = record.traffic;
    if (traffic.chunks_seen < store.consumed) restart(store);
    // The number of the oldest chunk still in the ring: 1000 seen and 256 held give 744. The min
    // keeps the unsigned subtraction from wrapping if the ring ever holds more than the count
    // says.
    const std::uint64_t oldest = traffic.chunks_seen - std::min<std::uint64_t>(traffic.trace.size(), traffic.chunks_seen);
    if (store.consumed < oldest) {
        // Chunks left the engine's ring before they were taken: a message begun before the gap
        // would be joined with chunks of another.
        store.messages.drop_unfinished();
        // With 700 consumed and 744 the oldest, chunks 700 to 743 are skipped. It also keeps n -
        // oldest below from going under zero.
        store.consumed = oldest;
    }
    // Chunk number n sits at n - oldest, as the ring is ordered oldest first: 990 consumed of 1000
    // reads the indices 246 to 255.
    for (std::uint64_t n = store.consumed; n < traffic.chunks_seen; ++n)
        add_chunk(store, chunk_of(traffic.trace[n - oldest]));
    // A second call without new traffic then adds nothing.
    store.consumed = traffic.chunks_seen;
}

// Does not notice a changed connection by its id; follow_trace does that for its own copies.
void feed_live(TraceStore& store, const shared::Shared& shared, opc_engine::ConnId conn) {
    shared.read([&](const shared::State& state) {
        if (const shared::ConnRecord* record = state.connection(conn)) feed_from_record(store, *record);
    });
}

}  // namespace opc_ui::trace
