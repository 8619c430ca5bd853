// Inside the subscription layer: the record of one subscription and the set with its publish
// engine, shared by subscription.cpp (the services of one subscription), publish_engine.cpp
// (Publish, acknowledgements, Republish worker) and subscription_recovery.cpp (after a reconnect).
#pragma once

#include <ua/client/subscription.hpp>
#include <ua/wire/error.hpp>

#include <opc_core/value.hpp>

#include <asio/steady_timer.hpp>

#include <deque>
#include <map>
#include <set>

namespace ua::client {

// The expected response of an answer, else Bad_UnknownResponse.
template <class Response>
Outcome<Response> response_as(Outcome<wire::Message> answer) {
    if (!answer) return std::unexpected(std::move(answer.error()));
    auto* response = std::get_if<Response>(&*answer);
    if (!response)
        return failure(status::Bad_UnknownResponse, std::string("the answer is not a ") + std::string(Response::type_name));
    return std::move(*response);
}

// The notification data of a message, decoded.
Notification decode_notification(std::uint32_t subscription_id, const wire::NotificationMessage& message,
                                 bool republished);


struct Subscription::Impl {
    Impl(asio::any_io_executor executor, std::weak_ptr<Subscriptions::Impl> set) : set(std::move(set)), wake(executor) {}

    std::weak_ptr<Subscriptions::Impl> set;
    std::uint32_t id = 0;
    SubscriptionState state = SubscriptionState::Active;
    SubscriptionSettings settings;
    GrantedValues granted;
    bool publishing_enabled = true;
    bool needs_recovery = false;  // a new session came and this one is not settled on it yet
    std::shared_ptr<SubscriptionHandler> handler;
    std::vector<MonitoredItem> items;
    SubscriptionStats stats;

    SequenceWatch watch;
    HandedOnNumbers handed_on;  // each message goes to the handler once
    std::deque<std::uint32_t> republish_queue;
    std::set<std::uint32_t> pending;  // queued or being fetched: never twice
    asio::steady_timer wake;          // the republish worker's wait

    // The set, while this subscription is active in it; none otherwise.
    std::shared_ptr<Subscriptions::Impl> active_set() const {
        return state == SubscriptionState::Active ? set.lock() : nullptr;
    }
    // A live message: delivered, then its lost numbers queued; a copy of one handed on is dropped.
    void on_message(const Notification& notification);
    // The record ends here: out of the set, the worker woken to end, the handler told.
    void close(SubscriptionState final_state, std::optional<SubscriptionChange> change);
    void queue_lost(const SequenceGap& gap);
    // The numbers waiting for Republish given up: each counted as lost and reported.
    void drop_queued(std::uint32_t status, const std::string& text);
    asio::awaitable<void> until_woken();
    static asio::awaitable<void> republish_worker(std::shared_ptr<Impl> self);
};

struct Subscriptions::Impl : std::enable_shared_from_this<Subscriptions::Impl> {
    Impl(asio::any_io_executor executor, std::shared_ptr<ServiceLink> link)
        : executor(executor), link(std::move(link)), retry(executor) {}

    asio::any_io_executor executor;
    std::shared_ptr<ServiceLink> link;
    std::map<std::uint32_t, std::shared_ptr<Subscription::Impl>> subscriptions;  // by server id
    // Those the session has under no id yet: a new session came, or the server lost them, and
    // they wait to be transferred or made again. They stay out of `subscriptions`, whose ids are
    // all the session's own, since a server that numbers from 1 again hands out their old ids
    // to other subscriptions.
    std::vector<std::shared_ptr<Subscription::Impl>> unsettled;
    std::vector<wire::SubscriptionAcknowledgement> acknowledgements;               // for the next Publish
    std::size_t outstanding = 0;
    std::size_t server_limit = 0;  // Publish requests the server takes at once; 0 unknown
    bool halted = false;           // Bad_NoSubscription: no Publish until a subscription is made or back
    // Moves on with every subscription made and every reconnect. A session counts as connected a
    // moment before its reconnect listeners run, so a Publish can reach a new session before its
    // subscriptions are back on it; its Bad_NoSubscription, sent in an earlier epoch, says nothing
    // of the subscriptions there are now.
    std::uint64_t epoch = 0;
    bool recovering = false;       // transfer or re-creation under way: no Publish yet
    bool stopped = false;
    bool retry_armed = false;
    bool pumping = false;  // inside `pump`, which a Publish failing at once may call again
    asio::steady_timer retry;

    std::size_t publish_target() const;
    std::uint32_t publish_timeout_ms() const;
    // Sends Publish requests until the target is outstanding, when publishing may run.
    void pump();
    void acknowledge(std::uint32_t subscription_id, std::uint32_t sequence_number);
    void on_publish(const wire::PublishResponse& response);
    void pump_later();
    static asio::awaitable<void> publish_one(std::shared_ptr<Impl> self);

    void add(const std::shared_ptr<Subscription::Impl>& subscription);
    // The subscription under its id on the session. Another one there already is never
    // replaced: this one is marked failed instead, and false comes back.
    bool settle(const std::shared_ptr<Subscription::Impl>& subscription);
    // Every subscription kept here waits for the recovery: its id names nothing on the session.
    void unsettle_all();
    void on_reconnect(bool reactivated);
    // The server answered that the session has no subscription while some are kept here.
    void recover_lost();
    void start_recovery();
    bool recovery_due() const;
    // The republish workers ask for their waiting numbers again.
    void wake_workers();
    static asio::awaitable<void> recover(std::shared_ptr<Impl> self);
    // True once the subscription is made again or marked failed; false when the connection broke
    // meanwhile and the next reconnect must try again.
    asio::awaitable<bool> recreate(std::shared_ptr<Subscription::Impl> subscription);
    asio::awaitable<Outcome<void>> recreate_items(std::uint32_t id, std::vector<MonitoredItem>& items);
    // DeleteSubscriptions for one id, the status of its result.
    asio::awaitable<Outcome<std::uint32_t>> delete_on_server(std::uint32_t subscription_id);
    asio::awaitable<Outcome<GrantedValues>> create_on_server(const SubscriptionSettings& settings, bool enabled,
                                                             std::uint32_t& id);
    void stop();
};

}  // namespace ua::client
