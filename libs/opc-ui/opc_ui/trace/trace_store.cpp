/*
 * Feeds messages into the engine's store, keeps a summary and a problem mark beside each kept one,
 * and derives the filtered list and group counts from them. Both ways in, add_chunk and
 * add_message, end in summarise_new, which brings the side tables in line with what the engine
 * kept and raises the version. The list and count caches remember the version they were built at,
 * so a change to what they read must raise it or they would go on giving old results.
 */
#include <opc_ui/trace/trace_store.hpp>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace opc_ui::trace {
namespace {

// Expects the engine's total from before the add, and runs after it. Say 10 to 14 are kept and
// message 15 pushes out 10: from is 15, total 16 and first 11, so summary 10 is erased, 15 is
// summarised, and the marks grow to six and lose the oldest.
void summarise_new(TraceStore& store, std::uint64_t from) {
    const auto& kept = store.messages;
    // A chunk that completed no message changes nothing the list shows, so the version stays and
    // the caches remain usable.
    if (kept.total() == from) return;
    store.summaries.erase(store.summaries.begin(), store.summaries.lower_bound(kept.first()));
    // Starting no earlier than the first kept index skips messages that were added and dropped
    // again in the same call, for which find would have nothing to give.
    for (std::uint64_t seq = std::max(from, kept.first()); seq < kept.total(); ++seq) {
        const TraceMessage* message = kept.find(seq);
        MessageSummary summary = message_summary(message->bytes, !is_response(*message));
        store.problem_marks.push_back(summary.problem);
        store.summaries.insert_or_assign(seq, std::move(summary));
    }
    // The kept messages are the newest of those taken, so the marks of the dropped ones are the
    // oldest.
    while (store.problem_marks.size() > kept.messages().size()) store.problem_marks.pop_front();
    ++store.version;
}

}  // namespace

void add_chunk(TraceStore& store, const opc_engine::recording::ChunkRecord& chunk) {
    // Has to be read before the add, as it is the only record of where the new messages begin.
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

// Normally finds the summary made on arrival and makes a missing one on demand, which is why the
// store is not const. The pointer leads into a map, so it survives other insertions but not the
// removal of its own entry.
const MessageSummary* summary_of(TraceStore& store, std::uint64_t seq) {
    if (auto it = store.summaries.find(seq); it != store.summaries.end()) return &it->second;
    const TraceMessage* message = message_of(store, seq);
    if (message == nullptr) return nullptr;
    return &store.summaries.emplace(seq, message_summary(message->bytes, !is_response(*message))).first->second;
}

bool shows_problem(const TraceStore& store, std::uint64_t seq) {
    const std::uint64_t first = store.messages.first();
    // The first test also guards the unsigned subtraction, which would wrap for an index below the
    // first kept one. With first at 11, message 13 reads mark 2; this works because the marks run
    // in step with the kept indices.
    if (seq < first || seq - first >= store.problem_marks.size()) return false;
    return store.problem_marks[seq - first];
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
    // The host can pass its list as often as it likes: an equal one leaves the caches valid. The
    // comparison includes the order, so a reordered list counts as a change.
    if (subscriptions == store.subscriptions) return;
    store.subscriptions = std::move(subscriptions);
    ++store.version;
}

void restart(TraceStore& store) {
    store.messages.clear();
    store.summaries.clear();
    store.problem_marks.clear();
    store.consumed = 0;
    store.decoded.reset();
    // Raised, not set back to zero: the list and count caches are left in place here, and only a
    // version they have not seen makes them stale.
    ++store.version;
}

// --- What the list shows of the store

namespace {

// A subscription view lists Publish traffic only.
ListKey normalised(ListKey key) {
    if (key.subscription) key.group = 0;
    // A cutoff means nothing while not paused, so it is zeroed; otherwise keys with leftover
    // cutoffs of 40 and 70 would miss the cache although their lists are the same.
    if (!key.paused) key.cutoff = 0;
    return key;
}

bool same_key(const ListKey& a, const ListKey& b) {
    return a.paused == b.paused && a.cutoff == b.cutoff && a.subscription == b.subscription &&
           a.problems_only == b.problems_only && a.group == b.group;
}

const TraceSubscription* subscription_of(const TraceStore& store, opc_engine::SubId id) {
    for (const auto& subscription : store.subscriptions)
        if (subscription.sub_id == id) return &subscription;
    return nullptr;
}

// Applies the filters that need more than the message itself, keeping the newest-first order. The
// key holds the engine's SubId while summaries list the server's ids, so the one is translated
// into the other first.
std::vector<std::uint64_t> narrowed(TraceStore& store, const ListKey& key, std::vector<std::uint64_t> seqs) {
    std::optional<std::uint32_t> server_id;
    if (key.subscription) {
        const TraceSubscription* subscription = subscription_of(store, *key.subscription);
        // An unknown subscription, or one not created yet, has no server id to match, so its list
        // is empty rather than unfiltered.
        if (subscription == nullptr || !subscription->created) return {};
        server_id = subscription->server_id;
    }
    std::erase_if(seqs, [&](std::uint64_t seq) {
        // The cheap mark is tested first, so rows without a problem never need their summary
        // looked up.
        if (key.problems_only && !shows_problem(store, seq)) return true;
        if (!server_id) return false;
        const MessageSummary* summary = summary_of(store, seq);
        return summary == nullptr ||
               std::ranges::find(summary->subscription_ids, *server_id) == summary->subscription_ids.end();
    });
    return seqs;
}

}  // namespace

std::uint8_t service_group(std::optional<std::string_view> service) {
    if (!service) return 3;
    const std::string_view name = *service;
    // The match is on the start of the name: PublishRequest and PublishResponse both give 0, while
    // RepublishRequest and HistoryReadRequest fall through to 3.
    if (name.starts_with("Publish")) return 0;
    if (name.starts_with("Read") || name.starts_with("Write")) return 1;
    if (name.starts_with("Browse") || name.starts_with("Call")) return 2;
    return 3;
}

std::vector<std::uint64_t> filtered_rows(const TraceStore& store, const ListKey& key) {
    // Normalised here as well because callers can come in directly; doing it twice changes
    // nothing.
    const ListKey k = normalised(key);
    std::vector<std::uint64_t> seqs;
    const auto& kept = store.messages.messages();
    seqs.reserve(kept.size());
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        // The cutoff itself is left out: at 40, message 39 is still listed and 40 is not.
        if (k.paused && it->index >= k.cutoff) continue;
        if (k.group != all_groups && service_group(service_name(*it)) != k.group) continue;
        seqs.push_back(it->index);
    }
    return seqs;
}

SeqList filtered_list(TraceStore& store, const ListKey& key) {
    const ListKey k = normalised(key);
    // The key is compared in its normalised form, the same form in which it is stored below.
    if (store.list_cache && store.list_cache->version == store.version && same_key(store.list_cache->key, k))
        return store.list_cache->list;
    std::vector<std::uint64_t> seqs = filtered_rows(store, k);
    if (k.subscription || k.problems_only) seqs = narrowed(store, k, std::move(seqs));
    // Shared with the cache and never altered, so a caller still holding an older list keeps it
    // intact when the cache moves on.
    auto list = std::make_shared<const std::vector<std::uint64_t>>(std::move(seqs));
    store.list_cache = ListCache{k, store.version, list};
    return list;
}

std::array<std::uint64_t, 3> group_counts(TraceStore& store, bool paused, std::uint64_t cutoff) {
    if (!paused) cutoff = 0;
    if (const auto& cache = store.count_cache;
        cache && cache->version == store.version && cache->paused == paused && cache->cutoff == cutoff)
        return cache->counts;
    std::array<std::uint64_t, 3> counts{};
    for (const TraceMessage& message : store.messages.messages()) {
        if (paused && message.index >= cutoff) continue;
        // Group 3 lies outside the three counters, so other services and unnamed messages are not
        // counted.
        if (const std::uint8_t group = service_group(service_name(message)); group < counts.size()) ++counts[group];
    }
    store.count_cache = CountCache{paused, cutoff, store.version, counts};
    return counts;
}

}  // namespace opc_ui::trace
