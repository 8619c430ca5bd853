// The callback a data subscription hands to the stack's subscription layer. The layer watches
// the sequence numbers, fetches lost messages again with Republish (at most 64 a gap, 256
// waiting) and keeps the subscription across a reconnect; this handler carries each message
// into the records and mirrors what the layer reports: a subscription transferred or made again
// on a new session gets its new server ids, one that could not be kept is marked failed.
#pragma once

#include <opc_engine/engine/shared.hpp>

#include <ua/client/subscription.hpp>

#include <chrono>
#include <memory>

namespace opc_engine::engine::sub {

class NotificationHandler : public ua::client::SubscriptionHandler {
public:
    NotificationHandler(std::shared_ptr<shared::Shared> shared, ConnId conn, SubId sub, std::chrono::seconds stats_window)
        : shared_(std::move(shared)), conn_(conn), sub_(sub), stats_window_(stats_window) {}

    // The layer's record, once made: its counters of lost messages are mirrored.
    void attach(std::weak_ptr<ua::client::Subscription> subscription) { subscription_ = std::move(subscription); }

    void on_notification(const ua::client::Notification& notification) override;
    void on_change(const ua::client::SubscriptionChange& change) override;

private:
    void mirror_lost();

    std::shared_ptr<shared::Shared> shared_;
    ConnId conn_;
    SubId sub_;
    std::chrono::seconds stats_window_;
    std::weak_ptr<ua::client::Subscription> subscription_;
    std::uint64_t lost_seen_ = 0;
};

// Marks the subscription and every item failed with the error's status (Bad_UnexpectedError
// without one), then reports the error.
void fail_subscription(shared::Shared& shared, ConnId conn, SubId sub, const shared::EngineError& error);

}  // namespace opc_engine::engine::sub
