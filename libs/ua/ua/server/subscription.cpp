#include <ua/server/subscription.hpp>

#include <ua/wire/error.hpp>

#include <algorithm>

namespace ua::server {

Subscription::Subscription(std::uint32_t id, NodeId session, SubscriptionSettings settings, bool enabled,
                           std::int64_t now_ms, std::size_t max_retransmission)
    : id_(id), session_(std::move(session)), enabled_(enabled), max_retransmission_(max_retransmission) {
    modify(settings, now_ms);
}

void Subscription::modify(SubscriptionSettings settings, std::int64_t now_ms) {
    settings_ = settings;
    next_cycle_ms_ = now_ms + static_cast<std::int64_t>(settings_.publishing_ms);
    // The first cycle answers at once with what it has, a keep-alive when it has nothing, so
    // that the client learns the subscription works.
    keep_alive_counter_ = settings_.keep_alive_count - 1;
    lifetime_counter_ = 0;
}

bool Subscription::cycle_ended(std::int64_t now_ms) {
    if (now_ms < next_cycle_ms_) return false;
    const auto interval = static_cast<std::int64_t>(settings_.publishing_ms);
    next_cycle_ms_ += interval;
    // After a stall the grid moves on rather than firing every missed cycle at once.
    if (next_cycle_ms_ <= now_ms) next_cycle_ms_ = now_ms + interval;
    return true;
}

Subscription::Due Subscription::end_cycle() {
    if (enabled_ && has_notifications()) return Due::Notifications;
    if (++keep_alive_counter_ >= settings_.keep_alive_count) return Due::KeepAlive;
    return Due::Nothing;
}

bool Subscription::count_lifetime() { return ++lifetime_counter_ >= settings_.lifetime_count; }

Subscription::Due Subscription::take_late() {
    const Due due = late_.value_or(Due::Nothing);
    late_.reset();
    // Notifications that came in while it waited are sent in place of a keep-alive.
    return due == Due::KeepAlive && enabled_ && has_notifications() ? Due::Notifications : due;
}

bool Subscription::has_notifications() const {
    return std::any_of(items_.begin(), items_.end(), [](const auto& entry) { return entry.second.reportable() > 0; });
}

std::uint32_t Subscription::take_sequence_number() {
    const std::uint32_t n = next_sequence_;
    // Sequence numbers run from 1 to 2^32 - 1, then start again at 1.
    next_sequence_ = next_sequence_ == UINT32_MAX ? 1 : next_sequence_ + 1;
    return n;
}

wire::NotificationMessage Subscription::next_message(std::int64_t now_ticks, bool& more) {
    std::size_t budget = settings_.max_notifications == 0 ? SIZE_MAX : settings_.max_notifications;
    wire::DataChangeNotification data;
    wire::EventNotificationList events;
    for (auto& [id, item] : items_) {
        for (std::size_t n = item.reportable(); budget > 0 && n > 0; --n, --budget) {
            if (item.has_value())
                data.monitored_items.push_back({item.client_handle, item.take_value()});
            else
                events.events.push_back({item.client_handle, item.take_event()});
        }
        if (budget == 0) break;
    }
    more = has_notifications();
    wire::NotificationMessage message{take_sequence_number(), {now_ticks}, {}};
    if (!data.monitored_items.empty()) message.notification_data.push_back(wire::to_extension(data));
    if (!events.events.empty()) message.notification_data.push_back(wire::to_extension(events));
    keep_alive_counter_ = 0;
    store(message);
    return message;
}

wire::NotificationMessage Subscription::keep_alive(std::int64_t now_ticks) {
    keep_alive_counter_ = 0;
    return {next_sequence_, {now_ticks}, {}};
}

wire::NotificationMessage Subscription::status_change(std::uint32_t status, std::int64_t now_ticks) {
    wire::NotificationMessage message{take_sequence_number(), {now_ticks}, {}};
    message.notification_data.push_back(wire::to_extension(wire::StatusChangeNotification{status, {}}));
    return message;
}

wire::NotificationMessage Subscription::transferred(std::int64_t now_ticks) const {
    // Not one of the subscription's messages: it takes no sequence number from the new session.
    wire::NotificationMessage message{next_sequence_, {now_ticks}, {}};
    message.notification_data.push_back(
        wire::to_extension(wire::StatusChangeNotification{status::Good_SubscriptionTransferred, {}}));
    return message;
}

void Subscription::store(const wire::NotificationMessage& message) {
    retransmission_.push_back(message);
    while (retransmission_.size() > max_retransmission_) retransmission_.pop_front();
}

bool Subscription::acknowledge(std::uint32_t sequence_number) {
    const auto it = std::find_if(retransmission_.begin(), retransmission_.end(),
                                 [&](const auto& m) { return m.sequence_number == sequence_number; });
    if (it == retransmission_.end()) return false;
    retransmission_.erase(it);
    return true;
}

const wire::NotificationMessage* Subscription::retransmission(std::uint32_t sequence_number) const {
    for (const auto& message : retransmission_)
        if (message.sequence_number == sequence_number) return &message;
    return nullptr;
}

std::vector<std::uint32_t> Subscription::available_sequence_numbers() const {
    std::vector<std::uint32_t> out;
    for (const auto& message : retransmission_) out.push_back(message.sequence_number);
    return out;
}

}  // namespace ua::server
