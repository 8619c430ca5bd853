#include <opc_ui/trace/trace_store.hpp>

#include <algorithm>
#include <utility>

namespace opc_ui::trace {
namespace {

void summarise_new(TraceStore& store, std::uint64_t from) {
    const auto& kept = store.messages;
    if (kept.total() == from) return;
    store.summaries.erase(store.summaries.begin(), store.summaries.lower_bound(kept.first()));
    for (std::uint64_t seq = std::max(from, kept.first()); seq < kept.total(); ++seq) {
        const TraceMessage* message = kept.find(seq);
        store.summaries.insert_or_assign(seq, message_summary(message->bytes, !is_response(*message)));
    }
    ++store.version;
}

}  // namespace

void add_chunk(TraceStore& store, const opc_engine::recording::ChunkRecord& chunk) {
    const std::uint64_t before = store.messages.total();
    store.messages.add(chunk);
    summarise_new(store, before);
}

std::uint64_t add_message(TraceStore& store, TraceMessage message) {
    const std::uint64_t before = store.messages.total();
    const std::uint64_t seq = store.messages.add_message(std::move(message));
    summarise_new(store, before);
    return seq;
}

const TraceMessage* message_of(const TraceStore& store, std::uint64_t seq) { return store.messages.find(seq); }

const MessageSummary* summary_of(TraceStore& store, std::uint64_t seq) {
    if (auto it = store.summaries.find(seq); it != store.summaries.end()) return &it->second;
    const TraceMessage* message = message_of(store, seq);
    if (message == nullptr) return nullptr;
    return &store.summaries.emplace(seq, message_summary(message->bytes, !is_response(*message))).first->second;
}

std::optional<std::string_view> service_name(const TraceMessage& message) {
    if (message.service == nullptr) return std::nullopt;
    return message.service->name;
}

bool is_response(const TraceMessage& message) { return message.direction == ua::wire::Direction::Received; }

std::optional<std::uint64_t> partner(const TraceMessage& message) {
    return is_response(message) ? message.answers : message.answered_by;
}

void set_subscriptions(TraceStore& store, std::vector<TraceSubscription> subscriptions) {
    if (subscriptions == store.subscriptions) return;
    store.subscriptions = std::move(subscriptions);
    ++store.version;
}

void restart(TraceStore& store) {
    store.messages.clear();
    store.summaries.clear();
    store.consumed = 0;
    store.decoded.reset();
    ++store.version;
}

}  // namespace opc_ui::trace
