#include <opc_engine/engine/sub/delivery.hpp>

#include <opc_core/codec/text/datetime_scale.hpp>
#include <opc_engine/stack/values.hpp>

#include <cmath>
#include <limits>

namespace opc_engine::engine::publish {
namespace {

constexpr std::uint32_t overflow_bit = 0x80;

std::optional<std::int64_t> time_of(const opc_core::DataValue& value) {
    return value.server_timestamp ? value.server_timestamp : value.source_timestamp;
}

// The very sample the item holds, value, status and timestamps: a copy, whether live or
// republished. A server may send an item's last value again in a later message: node-opcua does
// after every ActivateSession when nothing new is queued for the item, so after a dropped channel
// the first live message brings the sample the item got before the drop, and the message fetched
// again can bring the one the item got from that later message. A value without timestamps is
// never a copy: a counter may repeat a value, and nothing else tells the two apart.
bool same_sample(const opc_core::DataValue& stored, const opc_core::DataValue& fresh) {
    return (fresh.source_timestamp || fresh.server_timestamp) && fresh == stored;
}

// A republished value older than what the item holds: the item moved on while it was missing.
bool older(const opc_core::DataValue& stored, const opc_core::DataValue& fresh) {
    const auto fresh_time = time_of(fresh);
    const auto stored_time = time_of(stored);
    return fresh_time && stored_time && *fresh_time < *stored_time;
}

// A value the item has had already, which is neither stored nor recorded again.
bool already_held(const opc_core::DataValue& stored, const opc_core::DataValue& fresh, bool republished) {
    return same_sample(stored, fresh) || (republished && older(stored, fresh));
}

// The numeric scalar a chart shows; Boolean and the other kinds are not charted.
std::optional<double> chart_value(const opc_core::DataValue& value) {
    if (value.status && opc_core::is_bad(*value.status)) return std::nullopt;
    const auto* scalar = value.value ? value.value->scalar() : nullptr;
    if (!scalar) return std::nullopt;
    const auto number = std::visit(
        [](const auto& v) -> std::optional<double> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) return static_cast<double>(v);
            else return std::nullopt;
        },
        static_cast<const opc_core::VariantData&>(*scalar));
    if (!number || !std::isfinite(*number)) return std::nullopt;
    return number;
}

std::int64_t chart_time(const opc_core::DataValue& value, std::int64_t now_ms) {
    const auto ticks = time_of(value);
    if (!ticks || *ticks == 0) return now_ms;
    return opc_core::codec::text::unix_ms_of_ticks(*ticks);
}

// One value in the bucket of its wall-clock second. A second before the newest one counted means the
// clock went back: the seconds counted since are ahead of it now, and the values would pile into the
// newest of them until the clock caught up, so the minute starts afresh.
void count_rate(shared::ItemState& item, std::int64_t second) {
    if (item.rate_second != second) {
        if (item.rate_second == std::numeric_limits<std::int64_t>::min() || item.rate_second > second ||
            second - item.rate_second >= 60) {
            item.rate_buckets.fill(0);
        } else {
            for (std::int64_t s = item.rate_second + 1; s <= second; ++s) item.rate_buckets[static_cast<std::size_t>(s % 60)] = 0;
        }
        item.rate_second = second;
    }
    auto& bucket = item.rate_buckets[static_cast<std::size_t>(((item.rate_second % 60) + 60) % 60)];
    if (bucket < std::numeric_limits<std::uint32_t>::max()) ++bucket;
}

}  // namespace

PublishedMessage to_published_message(const ua::client::Notification& notification) {
    PublishedMessage out;
    out.publish_time = notification.publish_time.ticks;
    out.sequence_number = notification.sequence_number;
    out.republished = notification.republished;
    out.status_change = notification.status_change;
    out.values.reserve(notification.data_changes.size());
    for (const auto& change : notification.data_changes)
        out.values.push_back({ItemHandle{change.client_handle}, stack::from_stack_data_value(change.value)});
    return out;
}

DeliveryClock DeliveryClock::now() {
    using namespace std::chrono;
    const auto since = system_clock::now().time_since_epoch();
    const auto ms = since.count() < 0 ? 0 : duration_cast<milliseconds>(since).count();
    return {steady_clock::now(), static_cast<std::int64_t>(ms)};
}

void deliver(shared::Shared& shared, ConnId conn, SubId sub, const PublishedMessage& message,
             std::chrono::seconds stats_window, DeliveryClock clock) {
    const auto recording = shared.recordings.feed(conn);
    std::vector<recording::RecordedValue> recorded;
    shared.write_quietly([&](shared::State& s, std::uint64_t version) {
        auto* record = s.connection(conn);
        auto* subscription = record ? record->subs.subscription(sub) : nullptr;
        if (!subscription) return;
        const std::int64_t second = clock.now_ms / 1000;
        std::uint32_t overflows = 0;
        for (const auto& item_value : message.values) {
            auto* item = subscription->item(item_value.handle);
            if (!item) continue;
            const auto& value = item_value.value;
            if (already_held(item->value, value, message.republished)) continue;
            if (const auto number = chart_value(value)) {
                if (item->history.size() >= item->history_limit && !item->history.empty()) item->history.pop_front();
                item->history.push_back({chart_time(value, clock.now_ms), *number});
                ++item->history_added;
            }
            if (value.status && (*value.status & overflow_bit)) {
                ++item->overflow_count;
                ++overflows;
                item->last_overflow = clock.mono;
            }
            count_rate(*item, second);
            if (recording) recorded.push_back({item->node, value});
            item->value = value;
            ++item->update_count;
            item->stamp = version;
        }
        if (message.republished) ++subscription->republished_count;
        if (message.status_change) subscription->last_status_change = message.status_change;
        auto& log = subscription->message_log;
        while (!log.empty() && log.front().received_mono <= clock.mono && clock.mono - log.front().received_mono > stats_window)
            log.pop_front();
        if (!log.empty() && log.size() >= std::max<std::size_t>(1, subscription->message_log_limit)) log.pop_front();
        log.push_back({clock.mono, message.sequence_number, message.values.size(), overflows, message.status_change,
                       message.republished});
        subscription->stamp = version;
        record->stamp = version;
    });
    if (recording) recording::offer_values(*recording->queue, *recording->status, std::move(recorded), clock.now_ms);
    // Only a subscription the window shows wakes it, and a change of the subscription's status
    // wakes it always; the values of the others wait for the next frame.
    if (message.status_change || shared.focus.shows_subscription(sub)) shared.notify_change();
}

}  // namespace opc_engine::engine::publish
