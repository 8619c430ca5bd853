// The server's subscriptions: the subscription and monitored-item services (monitoring modes,
// triggering links and transfers between sessions in monitoring_services.cpp), the Publish
// requests each session leaves waiting, the tick that samples items and ends publishing cycles,
// Republish from the retransmission queues, and the registry through which node managers and
// program code raise events and run a ConditionRefresh. It does no I/O: answers to waiting
// Publish requests collect per channel until the connection takes them. Every call runs on the
// server's thread; those that read the address space expect the caller not to hold its
// exclusive lock, except the event calls, which a node manager makes from its callbacks.
#pragma once

#include <ua/server/subscription.hpp>
#include <ua/server/subscription_limits.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <vector>

namespace ua::server {

class SubscriptionEngine {
public:
    struct Clock {
        std::function<std::int64_t()> steady_ms;
        std::function<std::int64_t()> utc_ticks;
    };
    // What happens to a PublishResponse with notifications; a test hook can withhold one (it
    // stays in the retransmission queue) and close its channel with it.
    enum class Delivery { Send, Withhold, WithholdAndClose };
    using DeliveryHook = std::function<Delivery(const wire::PublishResponse&)>;

    SubscriptionEngine(SubscriptionLimits limits, AddressSpace& space, Clock clock);

    // The services; the caller fills in the response headers except for Publish answers.
    wire::CreateSubscriptionResponse create_subscription(const NodeId& session, const wire::CreateSubscriptionRequest& r);
    Outcome<wire::ModifySubscriptionResponse> modify_subscription(const NodeId& session,
                                                                  const wire::ModifySubscriptionRequest& r);
    wire::SetPublishingModeResponse set_publishing_mode(const NodeId& session, const wire::SetPublishingModeRequest& r);
    wire::DeleteSubscriptionsResponse delete_subscriptions(const NodeId& session, const wire::DeleteSubscriptionsRequest& r);
    Outcome<wire::CreateMonitoredItemsResponse> create_monitored_items(const NodeId& session,
                                                                       const wire::CreateMonitoredItemsRequest& r);
    Outcome<wire::ModifyMonitoredItemsResponse> modify_monitored_items(const NodeId& session,
                                                                       const wire::ModifyMonitoredItemsRequest& r);
    Outcome<wire::DeleteMonitoredItemsResponse> delete_monitored_items(const NodeId& session,
                                                                       const wire::DeleteMonitoredItemsRequest& r);
    Outcome<wire::RepublishResponse> republish(const NodeId& session, const wire::RepublishRequest& r);
    Outcome<wire::SetMonitoringModeResponse> set_monitoring_mode(const NodeId& session,
                                                                 const wire::SetMonitoringModeRequest& r);
    Outcome<wire::SetTriggeringResponse> set_triggering(const NodeId& session, const wire::SetTriggeringRequest& r);
    // Whether the session that owns a subscription acts for the same user as the one asking.
    using SameUser = std::function<bool(const NodeId& owner)>;
    // Moves subscriptions to `session`; the session each one leaves hears Good_SubscriptionTransferred.
    wire::TransferSubscriptionsResponse transfer_subscriptions(const NodeId& session,
                                                               const wire::TransferSubscriptionsRequest& r,
                                                               const SameUser& same_user);
    // Takes a Publish request: a fault at once when the session has no subscription, else the
    // request waits (and may be answered at once, by a late subscription).
    std::optional<wire::Message> publish(const NodeId& session, std::uint32_t channel_id, std::uint32_t request_id,
                                         const wire::PublishRequest& r);

    // Samples the items that are due, ends the publishing cycles that are due, answers waiting
    // requests whose time-out passed.
    void tick();

    // The answers that wait for a channel, in order; `close` tells the channel to close after
    // sending them.
    struct Outgoing {
        std::uint32_t request_id = 0;
        wire::Message message;
    };
    bool has_outgoing(std::uint32_t channel_id) const;
    std::vector<Outgoing> take_outgoing(std::uint32_t channel_id, bool& close);
    // The channel is gone: its waiting requests and answers are dropped.
    void channel_closed(std::uint32_t channel_id);
    // The session is gone; its waiting requests are answered Bad_SessionClosed. Subscriptions it
    // does not delete stay, counting down their lifetime, for a later session to take by a
    // transfer; one whose lifetime runs out first ends without a word.
    void session_closed(const NodeId& session, bool delete_subscriptions);

    // The registry. The subscriptions of a session, in creation order.
    std::vector<std::uint32_t> subscriptions_of(const NodeId& session) const;
    bool has_session(const NodeId& session) const { return sessions_.contains(session); }
    Subscription* find(std::uint32_t subscription_id);
    std::size_t subscription_count() const { return subscriptions_.size(); }
    // The ids of a subscription's event items (attribute EventNotifier), in item order.
    std::vector<std::uint32_t> event_items(std::uint32_t subscription_id) const;
    // Queues one event on one event item, through that item's filter; false when the item is
    // not there or the filter lets the event pass by.
    bool queue_event(std::uint32_t subscription_id, std::uint32_t item_id, const Event& event);
    // Delivers an event raised by `emitter` to every event item watching the emitter, a
    // notifier above it (inverse HasEventSource and its subtypes), or the Server object.
    void notify_event(const NodeId& emitter, const Event& event);
    // A ConditionRefresh: queues `events` (the refresh start event, the retained conditions,
    // the end event) on the event items of the session's subscription. The start and end events
    // go to every event item and pass by its where clause (its select clauses still apply); a
    // condition goes to the items that watch its source or a notifier above it. Good, or
    // Bad_SessionIdInvalid (no subscriptions), Bad_SubscriptionIdInvalid (not the session's),
    // Bad_NothingToDo (no event item).
    std::uint32_t condition_refresh(const NodeId& session, std::uint32_t subscription_id,
                                    std::span<const Event> events);

    EventFieldCatalog& catalog() { return catalog_; }
    void set_delivery_hook(DeliveryHook hook) { delivery_hook_ = std::move(hook); }
    const SubscriptionLimits& limits() const { return limits_; }

private:
    struct Waiting {
        std::uint32_t channel_id = 0;
        std::uint32_t request_id = 0;
        std::uint32_t request_handle = 0;
        std::int64_t deadline_ms = 0;  // 0: none
        std::vector<std::uint32_t> results;  // of the acknowledgements it carried
    };
    // The last message of a subscription a transfer took away, for the session's next request.
    struct Notice {
        std::uint32_t subscription_id = 0;
        wire::NotificationMessage message;
    };
    struct SessionState {
        std::deque<Waiting> waiting;
        std::vector<std::uint32_t> subscriptions;
        std::deque<Notice> transferred;  // at most max_subscriptions_per_session
        bool closed = false;             // the session is gone; its kept subscriptions wait for a transfer
    };

    Subscription* owned(const NodeId& session, std::uint32_t subscription_id);
    SubscriptionSettings revise(double interval, std::uint32_t lifetime, std::uint32_t keep_alive,
                                std::uint32_t max_notifications, std::uint8_t priority) const;
    double revise_sampling(double requested, const Node& node, double publishing_ms) const;
    std::uint32_t revise_queue(std::uint32_t requested, bool events) const;
    // The subscription of a monitored-item request, when it is the session's and its timestamps are valid.
    Outcome<Subscription*> items_of(const NodeId& session, std::uint32_t subscription_id,
                                    wire::TimestampsToReturn timestamps);
    // Checks an event item's filter and keeps it when it is usable; the status says whether it is.
    std::uint32_t set_event_filter(MonitoredItem& item, const opc_core::ExtensionObject& filter,
                                   opc_core::ExtensionObject& filter_result);
    wire::MonitoredItemCreateResult create_item(Subscription& sub, const wire::MonitoredItemCreateRequest& r,
                                                wire::TimestampsToReturn timestamps);
    wire::MonitoredItemModifyResult modify_item(Subscription& sub, const wire::MonitoredItemModifyRequest& r,
                                                wire::TimestampsToReturn timestamps);
    // Answers waiting requests with the transfer notices, then from late subscriptions, and from
    // expired ones their status change; with no subscription left, the rest are refused.
    void serve_late(const NodeId& session);
    void answer_notice(SessionState& state);
    // An item that queued a notification lets out what the Sampling items it links to hold.
    void trigger(Subscription& sub, const MonitoredItem& item);
    // The fields an event item selects of the overflow event its full queue holds.
    std::vector<opc_core::Value> overflow_fields(const MonitoredItem& item) const;
    void send_current_values(Subscription& sub);
    void answer(SessionState& state, Subscription& sub, Subscription::Due due);
    void expire(Subscription& sub);
    void remove(std::uint32_t subscription_id);
    // A closed session is forgotten with its last subscription.
    void forget_if_done(const NodeId& session);
    void reply(std::uint32_t channel_id, std::uint32_t request_id, wire::Message message);
    void fault(const Waiting& w, std::uint32_t status);
    wire::ResponseHeader header(std::uint32_t request_handle, std::uint32_t result = 0) const;
    std::set<NodeId> notifiers_of(const NodeId& emitter) const;
    // Whether an event goes through the item's where clause or passes it by.
    enum class Where { Applied, Skipped };
    bool queue_event(std::uint32_t subscription_id, std::uint32_t item_id, const Event& event, Where where);

    SubscriptionLimits limits_;
    AddressSpace& space_;
    Clock clock_;
    EventFieldCatalog catalog_;
    std::map<NodeId, SessionState> sessions_;
    std::map<std::uint32_t, Subscription> subscriptions_;
    // Subscriptions whose lifetime ran out: their status change waits for a request.
    std::set<std::uint32_t> expired_;
    std::map<std::uint32_t, std::vector<Outgoing>> outgoing_;
    std::set<std::uint32_t> closing_channels_;
    std::uint32_t next_subscription_ = 1;
    std::uint32_t next_item_ = 1;
    DeliveryHook delivery_hook_;
};

}  // namespace ua::server
