#include <opc_ui/trace/trace_store.hpp>

#include <utility>

namespace opc_ui::trace::view {

std::uint64_t append_row(TraceStore& store, TraceRow row) {
    const std::uint64_t seq = store.next_seq++;
    row.seq = seq;
    store.kept_bytes += row.bytes.size();
    store.summaries.emplace(seq, message_summary(row.bytes, !row.is_response));
    store.rows.push_back(std::move(row));
    ++store.version;
    while (store.rows.size() > 1 && (store.rows.size() > store.max_rows || store.kept_bytes > store.max_bytes)) {
        store.kept_bytes -= store.rows.front().bytes.size();
        store.summaries.erase(store.rows.front().seq);
        store.rows.pop_front();
    }
    return seq;
}

const TraceRow* row_of(const TraceStore& store, std::uint64_t seq) {
    const std::uint64_t first = store.next_seq - store.rows.size();
    if (seq < first || seq >= store.next_seq) return nullptr;
    return &store.rows[seq - first];
}

const MessageSummary* summary_of(TraceStore& store, std::uint64_t seq) {
    if (auto it = store.summaries.find(seq); it != store.summaries.end()) return &it->second;
    const TraceRow* row = row_of(store, seq);
    if (row == nullptr) return nullptr;
    return &store.summaries.emplace(seq, message_summary(row->bytes, !row->is_response)).first->second;
}

void set_subscriptions(TraceStore& store, std::vector<TraceSubscription> subscriptions) {
    if (subscriptions == store.subscriptions) return;
    store.subscriptions = std::move(subscriptions);
    ++store.version;
}

void restart(TraceStore& store) {
    store.rows.clear();
    store.summaries.clear();
    store.kept_bytes = 0;
    store.consumed = 0;
    store.decoded.reset();
    ++store.version;
}

}  // namespace opc_ui::trace::view
