// Client subscriptions (OPC 10000-4 §5.13, §5.12): subscriptions with their monitored items on
// one session, the publish engine that keeps Publish requests outstanding and acknowledges what
// arrived, lost messages fetched again with Republish, and the subscriptions kept across a
// reconnect (transferred to a new session, or made again with their items). Everything runs on
// the caller's single-threaded executor; the handlers are called there, in arrival order.
#pragma once

#include <ua/client/sequence_watch.hpp>
#include <ua/wire/services.hpp>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ua::client {

class Session;

// What the subscription layer needs of a session; `session_link` adapts a `Session`, tests
// script their own.
class ServiceLink {
public:
    virtual ~ServiceLink() = default;
    // A request on the session; a bad ServiceResult fails.
    virtual asio::awaitable<Outcome<wire::Message>> request(wire::Message request, std::uint32_t timeout_ms) = 0;
    virtual bool connected() const = 0;
    virtual std::uint32_t request_timeout_ms() const = 0;
    // `listener` is called after every reconnect: true when the old session was reactivated.
    virtual void add_reconnect_listener(std::function<void(bool reactivated)> listener) = 0;
};

// Holds the session weakly: once it is gone every request fails with Bad_ServerNotConnected.
std::shared_ptr<ServiceLink> session_link(const std::shared_ptr<Session>& session);

struct SubscriptionSettings {
    double publishing_interval_ms = 1000;  // sent in whole milliseconds, 0 to one day
    std::uint32_t lifetime_count = 100;
    std::uint32_t max_keep_alive_count = 10;
    std::uint32_t max_notifications_per_publish = 0;  // 0: no limit
    std::uint8_t priority = 0;
    // When set, gaps in the sequence numbers are fetched again with Republish, one at a time, at
    // most `republish_queue_limit` waiting; a caller with its own republish worker clears it.
    bool republish_lost = true;
};

inline constexpr std::size_t republish_queue_limit = 256;

// What the server granted, as the response revised it.
struct GrantedValues {
    double publishing_interval_ms = 0;
    std::uint32_t lifetime_count = 0;
    std::uint32_t max_keep_alive_count = 0;
    friend bool operator==(const GrantedValues&, const GrantedValues&) = default;
};

// One NotificationMessage, its notification data decoded; data of other types is left out.
struct Notification {
    std::uint32_t subscription_id = 0;
    std::uint32_t sequence_number = 0;
    opc_core::DateTime publish_time;
    bool republished = false;
    std::vector<wire::MonitoredItemNotification> data_changes;  // of every DataChangeNotification, in order
    std::vector<wire::EventFieldList> events;                    // of every EventNotificationList, in order
    std::optional<std::uint32_t> status_change;                  // a StatusChangeNotification's status
    // A keep-alive carries no notification data (it consumes no sequence number).
    bool keep_alive = false;
};

// The stack's record of one monitored item: the request it was made with (its parameters as
// last modified) and what the server revised.
struct MonitoredItem {
    wire::MonitoredItemCreateRequest request;
    wire::TimestampsToReturn timestamps = wire::TimestampsToReturn::Both;
    std::uint32_t monitored_item_id = 0;
    double revised_sampling_interval = 0;
    std::uint32_t revised_queue_size = 0;
    std::uint32_t status_code = 0;  // the server's result when it was made; Bad for one it refused
};

enum class SubscriptionState : std::uint8_t {
    Active,  // on the server, publishing or waiting for the session to come back
    Failed,  // lost with a new session and could not be transferred nor made again
    Closed,  // deleted, or ended by the server (a StatusChangeNotification with Bad_Timeout)
};

struct SubscriptionChange {
    enum class Kind : std::uint8_t {
        Transferred,      // moved to the new session; same id
        Recreated,        // made again on the new session: a new id, new item ids (`items`)
        Failed,           // `status` and `text` say why; no more notifications come
        Closed,           // the server ended it (`status`) or it was deleted
        RepublishFailed,  // `sequence_number` could not be fetched again (`status`, `text`)
    };
    Kind kind = Kind::Transferred;
    std::uint32_t subscription_id = 0;  // the current id (after Recreated the new one)
    std::uint32_t previous_id = 0;      // the id before
    std::uint32_t status = 0;
    std::string text;
    std::uint32_t sequence_number = 0;
    std::vector<MonitoredItem> items;  // Recreated: the items as made again; a refused one has id 0
};

class SubscriptionHandler {
public:
    virtual ~SubscriptionHandler() = default;
    // Every notification message of the subscription (data changes, events, status changes,
    // keep-alives), live ones in arrival order; republished ones when they come back.
    virtual void on_notification(const Notification& notification) = 0;
    virtual void on_change(const SubscriptionChange&) {}
};

struct SubscriptionStats {
    std::uint64_t messages = 0;          // live notification messages with data
    std::uint64_t keep_alives = 0;
    std::uint64_t republished = 0;       // lost messages the server sent again
    std::uint64_t republish_failed = 0;  // Republish calls that failed
    std::uint64_t lost = 0;              // lost numbers never fetched: beyond the 64 of a gap, or the queue full
};

class Subscriptions;

class Subscription {
public:
    std::uint32_t id() const;
    SubscriptionState state() const;
    GrantedValues granted() const;
    const SubscriptionSettings& settings() const;
    bool publishing_enabled() const;
    SubscriptionStats stats() const;
    const std::vector<MonitoredItem>& items() const;
    // Sequence numbers queued or being fetched again.
    std::size_t pending_republish() const;

    // ModifySubscription; on success the record holds the revised values, which come back.
    asio::awaitable<Outcome<GrantedValues>> modify(double publishing_interval_ms, std::uint32_t lifetime_count,
                                                   std::uint32_t max_keep_alive_count,
                                                   std::uint32_t max_notifications_per_publish, std::uint8_t priority);
    // SetPublishingMode for this subscription: the status of its result (a bad one leaves the
    // mode as it was). A response without a result fails with Bad_UnknownResponse.
    asio::awaitable<Outcome<std::uint32_t>> set_publishing_mode(bool enabled);
    // The server's per-item results, in order; the good ones are recorded.
    asio::awaitable<Outcome<std::vector<wire::MonitoredItemCreateResult>>> create_items(
        std::vector<wire::MonitoredItemCreateRequest> items,
        wire::TimestampsToReturn timestamps = wire::TimestampsToReturn::Both);
    asio::awaitable<Outcome<std::vector<wire::MonitoredItemModifyResult>>> modify_items(
        std::vector<wire::MonitoredItemModifyRequest> items,
        wire::TimestampsToReturn timestamps = wire::TimestampsToReturn::Both);
    asio::awaitable<Outcome<std::vector<std::uint32_t>>> delete_items(std::vector<std::uint32_t> monitored_item_ids);
    // Republish of one message; it is acknowledged with the next Publish.
    asio::awaitable<Outcome<Notification>> republish(std::uint32_t sequence_number);
    // DeleteSubscriptions for this one: the status of its result. The record (and its republish
    // worker) ends when the server deleted it or no longer knows it; when the server refused or
    // the call failed it stays, since the subscription may still live on the server. A response
    // without a result fails with Bad_UnknownResponse.
    asio::awaitable<Outcome<std::uint32_t>> remove();
    // Ends the record here without asking the server (the session is gone for good).
    void forget();

    struct Impl;
    explicit Subscription(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

private:
    std::shared_ptr<Impl> impl_;
};

// A subscription made with its first items.
struct CreatedSubscription {
    std::shared_ptr<Subscription> subscription;
    std::vector<wire::MonitoredItemCreateResult> results;
};

// The subscriptions of one session and its publish engine: at least two Publish requests
// outstanding while there is a subscription (one more per subscription, at most ten, fewer once
// the server answers Bad_TooManyPublishRequests), each carrying the acknowledgements of what came
// since the last one; Bad_NoSubscription pauses publishing until a subscription is made, and the
// subscriptions kept here, which the server no longer has, are made again (or marked failed).
class Subscriptions {
public:
    static std::shared_ptr<Subscriptions> create(asio::any_io_executor executor, std::shared_ptr<ServiceLink> link);
    static std::shared_ptr<Subscriptions> create(asio::any_io_executor executor, const std::shared_ptr<Session>& session);
    ~Subscriptions();
    Subscriptions(const Subscriptions&) = delete;
    Subscriptions& operator=(const Subscriptions&) = delete;

    // CreateSubscription (publishing enabled); `handler` gets its notifications.
    asio::awaitable<Outcome<std::shared_ptr<Subscription>>> create_subscription(
        SubscriptionSettings settings, std::shared_ptr<SubscriptionHandler> handler);
    // CreateSubscription, then CreateMonitoredItems. When the items call fails (or answers
    // without results) the new subscription is deleted on the server again and the call fails.
    asio::awaitable<Outcome<CreatedSubscription>> create_with_items(
        SubscriptionSettings settings, std::shared_ptr<SubscriptionHandler> handler,
        std::vector<wire::MonitoredItemCreateRequest> items,
        wire::TimestampsToReturn timestamps = wire::TimestampsToReturn::Both);

    // The record of a subscription by its server id, or none.
    std::shared_ptr<Subscription> find(std::uint32_t subscription_id) const;
    std::optional<GrantedValues> granted(std::uint32_t subscription_id) const;
    std::size_t size() const;
    std::size_t outstanding_publish_requests() const;
    // Ends the publish engine and every republish worker; the records close.
    void stop();

    struct Impl;

private:
    explicit Subscriptions(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<Impl> impl_;
};

// The publishing interval as it goes out: whole milliseconds from 0 to one day; NaN is 0.
double publishing_interval_on_wire(double publishing_interval_ms);

}  // namespace ua::client
