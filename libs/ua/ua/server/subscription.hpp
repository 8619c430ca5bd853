// One subscription: its revised settings, its monitored items, the counters of its publishing
// cycle (keep-alive and lifetime), its sequence numbers and the retransmission queue of the
// messages the client has not acknowledged.
#pragma once

#include <ua/server/monitored_item.hpp>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>

namespace ua::server {

struct SubscriptionSettings {
    double publishing_ms = 0;
    std::uint32_t keep_alive_count = 0;
    std::uint32_t lifetime_count = 0;
    std::uint32_t max_notifications = 0;  // per message; 0 for no limit
    std::uint8_t priority = 0;
};

class Subscription {
public:
    Subscription(std::uint32_t id, NodeId session, SubscriptionSettings settings, bool enabled, std::int64_t now_ms,
                 std::size_t max_retransmission);

    std::uint32_t id() const { return id_; }
    const NodeId& session() const { return session_; }
    // A transfer: the subscription now belongs to `session`.
    void move_to(NodeId session) { session_ = std::move(session); }
    const SubscriptionSettings& settings() const { return settings_; }
    // New settings start a new publishing cycle and a new lifetime.
    void modify(SubscriptionSettings settings, std::int64_t now_ms);
    bool publishing_enabled() const { return enabled_; }
    void set_publishing_enabled(bool enabled) { enabled_ = enabled; }

    std::map<std::uint32_t, MonitoredItem>& items() { return items_; }
    const std::map<std::uint32_t, MonitoredItem>& items() const { return items_; }

    // What the end of a publishing cycle asks for.
    enum class Due { Nothing, Notifications, KeepAlive };
    // True when a cycle ended at `now_ms` (the cycle timer runs on its own grid).
    bool cycle_ended(std::int64_t now_ms);
    // The end of one cycle: notifications when there are any to send, a keep-alive once the
    // keep-alive count of empty cycles is reached, else nothing.
    Due end_cycle();
    // A cycle without a Publish request to answer; true when the lifetime has run out.
    bool count_lifetime();
    void reset_lifetime() { lifetime_counter_ = 0; }
    std::uint32_t lifetime_counter() const { return lifetime_counter_; }

    // Late: a cycle wanted to send and had no request; the next request is answered at once.
    bool late() const { return late_.has_value(); }
    void set_late(Due due) { late_ = due; }
    Due take_late();

    bool has_notifications() const;
    // The next NotificationMessage with up to `max_notifications` notifications; `more` tells
    // whether some are left. It takes a sequence number and goes into the retransmission queue.
    wire::NotificationMessage next_message(std::int64_t now_ticks, bool& more);
    // A keep-alive: no notifications, the sequence number the next message will take.
    wire::NotificationMessage keep_alive(std::int64_t now_ticks);
    // The last message of a subscription whose lifetime ran out: its status change.
    wire::NotificationMessage status_change(std::uint32_t status, std::int64_t now_ticks);
    // What the session a transfer took the subscription from hears last of it.
    wire::NotificationMessage transferred(std::int64_t now_ticks) const;

    bool acknowledge(std::uint32_t sequence_number);
    const wire::NotificationMessage* retransmission(std::uint32_t sequence_number) const;
    // Messages sent again by Republish (a diagnostics count).
    std::uint32_t republished() const { return republished_; }
    void count_republished() { ++republished_; }
    std::vector<std::uint32_t> available_sequence_numbers() const;

private:
    std::uint32_t take_sequence_number();
    void store(const wire::NotificationMessage& message);

    std::uint32_t id_;
    NodeId session_;
    SubscriptionSettings settings_;
    bool enabled_;
    std::map<std::uint32_t, MonitoredItem> items_;
    std::int64_t next_cycle_ms_ = 0;
    std::uint32_t keep_alive_counter_ = 0;
    std::uint32_t lifetime_counter_ = 0;
    std::optional<Due> late_;
    std::uint32_t next_sequence_ = 1;
    std::deque<wire::NotificationMessage> retransmission_;
    std::size_t max_retransmission_;
    std::uint32_t republished_ = 0;
};

}  // namespace ua::server
