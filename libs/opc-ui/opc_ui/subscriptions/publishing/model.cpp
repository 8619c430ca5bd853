/*
 * Builds the pane's per-frame model from the engine's shared record. copy_model finds the
 * connection under the read lock and runs build_model there. build_model copies the settings
 * first, then derives the message figures, the latency, a lane for each subscription of the
 * session and the item rows. The helpers rely on the message log and the publish answers being in
 * time order. Monotonic instants measure the windows, while wall time serves the last message's
 * timestamp and the items' per-second counters.
 */
#include <opc_ui/subscriptions/publishing/model.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace opc_ui::subscriptions::publishing {
namespace {

namespace shared = opc_engine::engine::shared;
using namespace std::chrono_literals;

// Also the upper bound of the divisor in count_last_minute, written there as 60.0; the two must
// change together.
constexpr Duration stats_window = 60s;
constexpr Duration lane_window = 11s;

// A message stamped after now counts as inside every window.
bool within(Instant at, Instant now, Duration window) { return at >= now || now - at <= window; }

std::uint32_t saturated(std::uint64_t n) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

// The first logged message inside the window; the log is in arrival order, so a long log costs a
// search, not a walk.
auto first_within(const std::deque<shared::MessageRecord>& log, Instant now, Duration window) {
    return std::ranges::lower_bound(log, now - window, {}, &shared::MessageRecord::received_mono);
}

void add_saturating(std::uint32_t& total, std::uint64_t more) { total = saturated(std::uint64_t{total} + more); }

// The figures of the last minute of messages (counts, values, notifications per second).
void count_last_minute(const shared::SubState& sub, Instant now, PublishingModel& m) {
    std::uint64_t values = 0;
    Duration oldest{0};
    for (auto it = first_within(sub.message_log, now, stats_window); it != sub.message_log.end(); ++it) {
        const shared::MessageRecord& message = *it;
        const MessageKind kind = kind_of(message);
        if (kind == MessageKind::DataChange) {
            ++m.data_messages;
            values += message.values;
            add_saturating(m.overflow_values, message.overflows);
        }
        if (kind == MessageKind::KeepAlive) ++m.keep_alive_messages;
        if (message.republished) ++m.republished_messages;
        oldest = std::max(oldest, now - message.received_mono);
    }
    m.values = saturated(values);
    // The rate is taken over the age of the oldest message counted, not a fixed minute: 20 values
    // with the oldest message 4 s ago give 5 per second. The lower bound of 1 s prevents a
    // division by zero for an empty window and a spike right after the first message.
    const double seconds = std::clamp(std::chrono::duration<double>(oldest).count(), 1.0, 60.0);
    m.notifications_per_s = static_cast<double>(values) / seconds;
}

// Dates a monotonic instant by its age: with the wall clock at 10000 ms, a message 250 ms old gets
// 9750. An instant after now has a negative age and is dated later, capped at the largest int64
// instead of overflowing; a result before 1970 becomes 0.
std::uint64_t wall_of(Instant at, ModelClock clock) {
    const auto back = std::chrono::duration_cast<std::chrono::milliseconds>(clock.now - at).count();
    const std::int64_t wall = back < 0 && clock.wall_ms > std::numeric_limits<std::int64_t>::max() + back
                                  ? std::numeric_limits<std::int64_t>::max()
                                  : clock.wall_ms - back;
    return static_cast<std::uint64_t>(std::max<std::int64_t>(wall, 0));
}

void last_message(const shared::SubState& sub, ModelClock clock, PublishingModel& m) {
    if (sub.message_log.empty()) return;
    const shared::MessageRecord& newest = sub.message_log.back();
    m.last_message_known = 1;
    m.last_sequence = newest.sequence_number;
    m.last_kind = kind_of(newest);
    m.last_republished = newest.republished ? 1 : 0;
    m.last_wall_ms = wall_of(newest.received_mono, clock);
    // A keep-alive carries the number the next message will use, not one used already.
    const bool ahead = m.last_kind == MessageKind::KeepAlive && newest.sequence_number != 0;
    // A keep-alive numbered 8 shows 7. The test for 0 keeps the subtraction from wrapping to
    // 4294967295.
    m.sequence_figure = ahead ? newest.sequence_number - 1 : newest.sequence_number;
}

void latency(const shared::Traffic& traffic, Instant now, PublishingModel& m) {
    std::vector<Duration> held;
    for (const shared::PublishAnswer& answer : traffic.publish_responses)
        if (answer.wait && within(answer.at, now, stats_window)) held.push_back(*answer.wait);
    if (held.empty()) return;
    std::ranges::sort(held);
    Duration sum{0};
    for (const Duration d : held) sum += d;
    m.latency_mean = sum / static_cast<Duration::rep>(held.size());
    // With 100 waits this takes index 95 of the sorted list, with 20 index 19, the longest, and
    // with a single wait index 0.
    m.latency_p95 = held[std::min(held.size() - 1, held.size() * 95 / 100)];
}

// The wait of the publish answer that brought each message: the newest answer captured at or
// before its arrival. Both lists are in time order, so one walk over the answers serves a lane.
class AnswerCursor {
public:
    explicit AnswerCursor(const std::deque<shared::PublishAnswer>& answers) : answers_(answers), next_(answers.begin()) {}

    // Calls must come with at not decreasing, because the cursor does not move back. With answers
    // at 1, 3 and 5, a call for 4 stops before 5 and returns the wait of the one at 3. The result
    // is also empty when that answer has no known wait.
    std::optional<Duration> wait_before(Instant at) {
        while (next_ != answers_.end() && next_->at <= at) ++next_;
        if (next_ == answers_.begin()) return std::nullopt;
        return std::prev(next_)->wait;
    }

private:
    const std::deque<shared::PublishAnswer>& answers_;
    std::deque<shared::PublishAnswer>::const_iterator next_;
};

TimelineLane lane_of(const shared::SubState& sub, const shared::Traffic& traffic, Instant now) {
    TimelineLane lane{sub.sub, {}};
    // The answers belong to the session, not to one subscription, so each lane starts its own
    // cursor at the beginning; a shared one could already stand past the next lane's older
    // messages.
    AnswerCursor answers(traffic.publish_responses);
    const auto first = first_within(sub.message_log, now, lane_window);
    lane.events.reserve(static_cast<std::size_t>(sub.message_log.end() - first));
    for (auto it = first; it != sub.message_log.end(); ++it) {
        const shared::MessageRecord& message = *it;
        lane.events.push_back({message.received_mono, answers.wait_before(message.received_mono), message.sequence_number,
                               saturated(message.values), message.overflows,
                               static_cast<std::uint8_t>(message.republished ? 1 : 0), kind_of(message)});
    }
    return lane;
}

// The item's per-second counters of the minute before now: a second that is older than the
// newest second counted or than now by 60 or more is over.
std::uint64_t values_last_minute(const shared::ItemState& item, std::int64_t now_s) {
    // The minimum marks an item with no second counted; leaving early also keeps newest - 60 from
    // overflowing.
    if (item.rate_second == std::numeric_limits<std::int64_t>::min()) return 0;
    const std::int64_t newest = item.rate_second;
    const std::int64_t floor = std::max(newest, now_s) - 60;
    std::uint64_t total = 0;
    // Walks back over at most 60 buckets: with newest 100 and now 130 the floor is 70, so seconds
    // 100 down to 71 are summed. The double modulo keeps the index in 0 to 59 for negative seconds
    // too, such as 59 for second -1.
    for (std::int64_t l = newest; l > newest - 60 && l > floor; --l) total += item.rate_buckets[static_cast<std::size_t>(((l % 60) + 60) % 60)];
    return total;
}

PublishingRow row_of(const shared::ItemState& item, ModelClock clock, Duration window) {
    PublishingRow row;
    row.revised_known = item.revised_sampling_ms && item.revised_queue_size ? 1 : 0;
    row.revised_sampling_ms = item.revised_sampling_ms.value_or(0);
    row.revised_queue_size = item.revised_queue_size.value_or(0);
    row.values_known = item.state == shared::RecordState::Active ? 1 : 0;
    row.requested_sampling_ms = item.sampling_ms;
    row.requested_queue_size = item.queue_size;
    // Rounds down for negative times as well: -1 ms belongs to second -1, where plain division
    // would give 0.
    const std::int64_t now_s = clock.wall_ms >= 0 ? clock.wall_ms / 1000 : (clock.wall_ms - 999) / 1000;
    row.values_last_minute = values_last_minute(item, now_s);
    row.overflow_count = item.overflow_count;
    row.client_handle = item.handle.value;
    row.overflowed_recently = item.last_overflow && within(*item.last_overflow, clock.now, window) ? 1 : 0;
    return row;
}

// The order decides: a subscription that failed stays refused even when its connection has closed,
// and any other one on a failed or closed connection reads as ended.
std::uint32_t state_of(const shared::ConnRecord& record, const shared::SubState& sub) {
    if (sub.state == shared::RecordState::Failed) return state_refused;
    if (record.state == shared::ConnState::Failed || record.state == shared::ConnState::Closed) return state_ended;
    return static_cast<std::uint32_t>(sub.state);
}

}  // namespace

double effective_interval_ms(const PublishingModel& model) {
    return model.revised_known == 1 ? model.revised_ms : model.requested_ms;
}

Duration recent_window(double effective_ms) {
    const double seconds = effective_ms * 3 / 1000;
    // Clamping comes before the cast so that a huge interval cannot overflow Duration. 500 ms
    // gives 1.5 s, raised to 10 s below; 5000 ms gives 15 s; positive infinity gives an hour, and
    // NaN or a negative value ends at 10 s.
    const double clamped = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 3600.0) : (seconds > 0 ? 3600.0 : 0.0);
    return std::max<Duration>(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(clamped)), 10s);
}

// A status change wins whatever the value count, so count_last_minute counts it neither as data
// nor as a keep-alive.
MessageKind kind_of(const shared::MessageRecord& message) {
    if (message.status_change) return MessageKind::StatusChange;
    return message.values == 0 ? MessageKind::KeepAlive : MessageKind::DataChange;
}

std::optional<PublishingModel> build_model(const shared::ConnRecord& record, opc_engine::SubId sub, ModelClock clock) {
    const shared::SubState* found = record.subs.subscription(sub);
    if (!found) return std::nullopt;
    const shared::SubState& s = *found;
    PublishingModel m;
    m.now = clock.now;
    m.requested_ms = s.publishing_ms;
    m.revised_known = s.revised_publishing_ms ? 1 : 0;
    m.revised_ms = s.revised_publishing_ms.value_or(0);
    m.requested_keep_alive = s.requested_keep_alive_count;
    m.revised_keep_alive = s.revised_keep_alive_count;
    m.requested_lifetime = s.requested_lifetime_count;
    m.revised_lifetime = s.revised_lifetime_count;
    m.max_notifications = s.max_notifications_per_publish;
    m.publishing_enabled = s.publishing_enabled ? 1 : 0;
    m.priority = s.priority;
    m.state = state_of(record, s);
    m.refusal_status = s.status;
    m.session_subscriptions = record.subs.subscriptions.size();
    m.outstanding = record.traffic.publishes_awaiting;
    count_last_minute(s, clock.now, m);
    last_message(s, clock, m);
    latency(record.traffic, clock.now, m);
    for (const shared::SubState& other : record.subs.subscriptions) m.lanes.push_back(lane_of(other, record.traffic, clock.now));
    for (const Instant sent : record.traffic.publish_requests)
        if (within(sent, clock.now, lane_window)) m.sends.push_back(sent);
    // Needs the requested and revised intervals set above, so it cannot move ahead of them; one
    // window serves all rows.
    const Duration window = recent_window(effective_interval_ms(m));
    for (const shared::ItemState& item : s.items) m.rows.push_back(row_of(item, clock, window));
    return m;
}

std::optional<PublishingModel> copy_model(const shared::Shared& shared, opc_engine::ConnId conn, opc_engine::SubId sub,
                                          ModelClock clock) {
    // The record pointer refers to the locked state and must not leave the callback, so the whole
    // model is built in here.
    return shared.read([&](const shared::State& state) -> std::optional<PublishingModel> {
        const shared::ConnRecord* record = state.connection(conn);
        return record ? build_model(*record, sub, clock) : std::nullopt;
    });
}

}  // namespace opc_ui::subscriptions::publishing
