/*
 * Folds received messages into a table of per-topic entries and answers how many arrivals fell
 * into a time window. enter_arrival does the folding: it finds or creates the entry, then updates
 * its arrival list, retained flags, numeric samples and last message. The per-second ring stays
 * empty until the arrival list overflows; from then on list and ring are both fed. topic_arrivals
 * reads them back together, taking care not to count an arrival twice, and topic_rate sums its
 * results.
 */
#include <mqtt_engine/topic_table.hpp>

#include <mqtt_engine/conn_state.hpp>
#include <mqtt_engine/payload_number.hpp>

#include <algorithm>

namespace mqtt_engine {
namespace {

constexpr std::int64_t second_ms = 1'000;
constexpr std::int64_t rate_window_ms = 30'000;
// With a 60,000 ms window this is 60 + 2 = 62 seconds against 64 slots, so two seconds of one
// window cannot share a slot.
static_assert(TopicEntry::longest_window_ms / second_ms + 2 <= static_cast<std::int64_t>(ArrivalCounts::slots),
              "the ring holds every second of the longest window and the seconds at both of its ends");

// Floor division: seconds of times before 1970 would otherwise round toward zero.
std::int64_t second_of(std::int64_t ms) { return ms >= 0 ? ms / second_ms : -((-ms + second_ms - 1) / second_ms); }

// The second modulo brings negative seconds into range: -1 % 64 is -1, plus 64 gives slot 63.
std::size_t slot_of(std::int64_t s) {
    const auto n = static_cast<std::int64_t>(ArrivalCounts::slots);
    return static_cast<std::size_t>(((s % n) + n) % n);
}

// A retained message with an empty payload deletes the retained one. Brokers normally forward that
// deletion to existing subscriptions without the retain flag, so an empty payload clears the state
// either way. A live message with a payload leaves both flags as they were.
void update_retained(TopicEntry& e, const mqtt_core::Publish& p, bool retained_command) {
    if (p.retain) {
        e.retained = !p.payload.empty();
        e.retained_command = retained_command;
    } else if (p.payload.empty()) {
        e.retained = false;
        e.retained_command = false;
    }
}

}  // namespace

void ArrivalCounts::add(std::int64_t time_ms) {
    if (ring.empty()) ring.resize(slots);
    const std::int64_t s = second_of(time_ms);
    Slot& slot = ring[slot_of(s)];
    // The slot may still hold a second from an earlier turn of the ring, so its count restarts for
    // the new one.
    if (slot.second != s) slot = Slot{s, 0};
    if (slot.count != UINT32_MAX) ++slot.count;
}

std::uint64_t ArrivalCounts::at(std::int64_t s) const {
    if (ring.empty()) return 0;
    const Slot& slot = ring[slot_of(s)];
    return slot.second == s ? slot.count : 0;
}

void NewTopics::note(std::string_view topic) {
    ++added;
    if (recent.size() >= kept) recent.pop_front();
    recent.emplace_back(topic);
}

void ChangedTopics::note(std::string_view topic) {
    // While the ring grows, `noted` equals its size, so change n lands at index n. Change 16,384
    // is the first to overwrite, at index 0.
    if (ring.size() < kept) ring.emplace_back(topic);
    else ring[static_cast<std::size_t>(noted % kept)].assign(topic);
    ++noted;
}

bool record_arrival(TopicTable& topics, std::uint64_t& untracked, std::size_t max_topics, std::size_t samples_per_topic,
                    const Arrival& arrival) {
    return enter_arrival(topics, untracked, max_topics, samples_per_topic, arrival).second;
}

std::pair<TopicEntry*, bool> enter_arrival(TopicTable& topics, std::uint64_t& untracked, std::size_t max_topics,
                                           std::size_t samples_per_topic, const Arrival& a) {
    auto found = topics.find(a.topic);
    const bool fresh_topic = found == topics.end();
    if (fresh_topic) {
        // The limit applies to new names only; topics already in the table keep being updated when
        // it is full.
        if (topics.size() >= max_topics) {
            ++untracked;
            return {nullptr, false};
        }
        TopicEntry fresh;
        fresh.topic = std::string(a.topic);
        // At least one sample is kept, so the pop before an insert below finds a list that is not
        // empty.
        fresh.max_samples = std::max<std::size_t>(samples_per_topic, 1);
        // The pair builds its key before its value, so the name is copied before `fresh` is moved
        // from.
        found = topics.emplace(fresh.topic, std::move(fresh)).first;
    }
    TopicEntry& e = found->second;
    const mqtt_core::Publish& p = *a.publish;
    ++e.count;
    // The 201st arrival seeds the ring with the 200 listed times before the oldest is dropped;
    // seeding after the pop would lose that one.
    if (e.arrivals.size() >= TopicEntry::max_arrivals) {
        // Until now the list held every arrival of the topic: the counts start from it.
        if (e.per_second.empty())
            for (const std::int64_t t : e.arrivals) e.per_second.add(t);
        e.arrivals.pop_front();
    }
    e.arrivals.push_back(a.time_ms);
    if (!e.per_second.empty()) e.per_second.add(a.time_ms);
    update_retained(e, p, a.retained_command);
    if (auto number = payload_number(p.payload)) {
        if (e.samples.size() >= e.max_samples) e.samples.pop_front();
        e.samples.emplace_back(a.time_ms, *number);
    }
    if (!e.last) e.last.emplace();
    LastMessage& last = *e.last;
    last.payload = p.payload;
    last.properties = p.props;
    last.subscription_ids = a.subscription_ids;
    // The field is unsigned, so a time before 1970 is stored as 0 instead of wrapping to a huge
    // value.
    last.time_ms = static_cast<std::uint64_t>(std::max<std::int64_t>(a.time_ms, 0));
    last.seq = a.seq;
    last.retain = p.retain;
    last.qos = static_cast<std::uint8_t>(p.qos);
    // Map nodes do not move, so the pointer outlasts later insertions, until the entry is erased.
    return {&e, fresh_topic};
}

std::uint64_t topic_arrivals(const TopicEntry& e, std::int64_t now_ms, std::int64_t window_ms) {
    window_ms = std::clamp<std::int64_t>(window_ms, 0, TopicEntry::longest_window_ms);
    const std::int64_t from = now_ms - window_ms;  // exclusive
    std::uint64_t listed = 0;
    // Walks from the newest back and stops at the first time outside the window, which relies on
    // the list being oldest first. Times later than `now_ms` are passed over without ending the
    // walk.
    for (auto t = e.arrivals.rbegin(); t != e.arrivals.rend() && *t > from; ++t)
        if (*t <= now_ms) ++listed;
    const bool list_covers_window =
        e.arrivals.size() < TopicEntry::max_arrivals || e.arrivals.empty() || e.arrivals.front() <= from;
    if (list_covers_window) return listed;

    // Arrivals older than the list's oldest, within the window, from the per-second counts. The list's
    // oldest second is counted in part by the list itself.
    const std::int64_t oldest = e.arrivals.front();
    const std::int64_t oldest_second = second_of(oldest);
    std::uint64_t in_oldest_second = 0;
    for (const std::int64_t t : e.arrivals) {
        if (second_of(t) != oldest_second) break;
        ++in_oldest_second;
    }
    const std::int64_t from_second = second_of(from);
    std::uint64_t older = 0;
    for (std::int64_t s = from_second; s <= oldest_second; ++s) {
        std::uint64_t n = e.per_second.at(s);
        // With 10 in the bucket and 4 of them still listed, 6 are added. The floor at 0 keeps the
        // unsigned subtraction from wrapping.
        if (s == oldest_second) n = n > in_oldest_second ? n - in_oldest_second : 0;
        if (s == from_second) {
            // Only the part of the boundary second after `from` is inside the window.
            const std::int64_t inside = second_ms - 1 - (from - s * second_ms);
            // For `from` = 12,300 and s = 12, 699 ms lie inside, so a bucket of 50 contributes 50
            // * 699 / 1000 = 34, rounded down.
            n = n * static_cast<std::uint64_t>(inside) / static_cast<std::uint64_t>(second_ms);
        }
        older += n;
    }
    return listed + older;
}

double topic_rate(const ConnState& conn, std::int64_t now_ms) {
    double rate = 0.0;
    // 450 arrivals within the 30 s window add 15 messages per second. Each call visits every
    // topic, so its cost grows with the table.
    for (const auto& [name, entry] : conn.topics)
        rate += static_cast<double>(topic_arrivals(entry, now_ms, rate_window_ms)) * 1'000.0 / static_cast<double>(rate_window_ms);
    return rate;
}

}  // namespace mqtt_engine
