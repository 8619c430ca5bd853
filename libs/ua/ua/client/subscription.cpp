/*
 * Turns operations on subscriptions and their monitored items into service requests over a
 * ServiceLink, and mirrors what the server accepted in records held in shared memory. A
 * Subscriptions object keeps those records by subscription id, and a Subscription is a light
 * handle on one of them. A request first obtains the active set, sends through its link, checks
 * the answer, and only then changes the record, so a failed call leaves the local picture as it
 * was. Outcomes have two levels: an error means the call itself failed, while a returned status
 * code can still be bad for a single operation.
 */
#include <ua/client/subscription_core.hpp>

#include <ua/client/session.hpp>

#include <asio/co_spawn.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace ua::client {

using namespace ua::wire;

namespace {

// Adapts a Session to the ServiceLink interface. It holds the session weakly, so subscriptions do
// not keep it alive, and each method therefore has to answer for a session that no longer exists.
class SessionLink final : public ServiceLink {
public:
    explicit SessionLink(const std::shared_ptr<Session>& session) : session_(session) {}

    asio::awaitable<Outcome<Message>> request(Message request, std::uint32_t timeout_ms) override {
        // The locked pointer lives in the coroutine frame, so the session stays alive until its
        // answer has arrived, even if the last outside owner lets go meanwhile.
        auto session = session_.lock();
        if (!session) co_return failure(status::Bad_ServerNotConnected, "the session is gone");
        co_return co_await session->request(std::move(request), timeout_ms);
    }
    bool connected() const override {
        auto session = session_.lock();
        return session && session->connected();
    }
    std::uint32_t request_timeout_ms() const override {
        auto session = session_.lock();
        // Without a session there is no configured value to ask for, so callers get a fixed 15
        // seconds instead of zero.
        return session ? session->request_timeout_ms() : 15'000;
    }
    void add_reconnect_listener(std::function<void(bool)> listener) override {
        // With the session gone the listener is dropped silently, as there will be no reconnect to
        // report.
        if (auto session = session_.lock()) session->add_reconnect_listener(std::move(listener));
    }

private:
    std::weak_ptr<Session> session_;
};

// The results of a response answering `count` operations; none at all, or another number, fails.
template <class Response>
Outcome<decltype(Response::results)> counted_results(Outcome<Message> answer, std::size_t count) {
    auto response = response_as<Response>(std::move(answer));
    if (!response) return std::unexpected(std::move(response.error()));
    // Cuts the last eight characters, the length of "Response", so that the error text names the
    // service: CreateMonitoredItemsResponse becomes CreateMonitoredItems.
    const std::string_view service = Response::type_name.substr(0, Response::type_name.size() - 8);
    if (response->results.empty() && count > 0)
        return failure(status::Bad_UnknownResponse, fmt::format("{} returned no result", service));
    // Callers index the results by the position of their request or take the front, so the count
    // must match exactly. For 3 items and 2 results the text ends in "returned 2 results for 3
    // operations". With a count of 0, an empty list passes both checks and is returned as success.
    if (response->results.size() != count)
        return failure(status::Bad_UnknownResponse, fmt::format("{} returned {} results for {} operations", service,
                                                                response->results.size(), count));
    return std::move(response->results);
}

Error closed_error() { return error(status::Bad_InvalidState, "the subscription is no longer active"); }

}  // namespace

std::shared_ptr<ServiceLink> session_link(const std::shared_ptr<Session>& session) {
    return std::make_shared<SessionLink>(session);
}

// Maps any double to a whole number of milliseconds from 0 to 86,400,000 (one day): 250.9 gives
// 250, -5 gives 0.
double publishing_interval_on_wire(double publishing_interval_ms) {
    // Handled before the clamp because NaN would pass through it unchanged. NaN compares false
    // with 0 and so becomes 0, as does negative infinity; positive infinity becomes the one-day
    // maximum.
    if (!std::isfinite(publishing_interval_ms)) return publishing_interval_ms > 0 ? 86'400'000.0 : 0.0;
    return std::floor(std::clamp(publishing_interval_ms, 0.0, 86'400'000.0));
}

// Flattens one notification message into a single Notification. Data changes and events from
// several entries are appended in message order, while a later status change replaces an earlier
// one.
Notification decode_notification(std::uint32_t subscription_id, const NotificationMessage& message, bool republished) {
    Notification out;
    out.subscription_id = subscription_id;
    out.sequence_number = message.sequence_number;
    out.publish_time = message.publish_time;
    out.republished = republished;
    // Judged by the raw message, not by what could be decoded: a message whose entries are all
    // skipped below is not a keep-alive, though its lists stay empty.
    out.keep_alive = message.notification_data.empty();
    for (const auto& data : message.notification_data) {
        auto decoded = from_extension(data);
        // An entry that cannot be decoded is skipped, so that the other entries of the message
        // still reach the caller.
        if (!decoded) continue;
        if (auto* change = std::get_if<DataChangeNotification>(&*decoded))
            std::move(change->monitored_items.begin(), change->monitored_items.end(), std::back_inserter(out.data_changes));
        else if (auto* events = std::get_if<EventNotificationList>(&*decoded))
            std::move(events->events.begin(), events->events.end(), std::back_inserter(out.events));
        else if (auto* status_change = std::get_if<StatusChangeNotification>(&*decoded))
            out.status_change = status_change->status;
    }
    return out;
}

std::uint32_t Subscription::id() const { return impl_->id; }
SubscriptionState Subscription::state() const { return impl_->state; }
GrantedValues Subscription::granted() const { return impl_->granted; }
const SubscriptionSettings& Subscription::settings() const { return impl_->settings; }
bool Subscription::publishing_enabled() const { return impl_->publishing_enabled; }
SubscriptionStats Subscription::stats() const { return impl_->stats; }
// Returns a reference to the live list, not a copy. create_items and delete_items change it once
// their answers arrive, so iterators and element references must not be kept across a co_await.
const std::vector<MonitoredItem>& Subscription::items() const { return impl_->items; }
std::size_t Subscription::pending_republish() const { return impl_->pending.size(); }

// Asks the server for new parameters and records them only after it has agreed. The settings keep
// the values as requested, the granted values hold what the server revised them to, and the two
// may differ.
asio::awaitable<Outcome<GrantedValues>> Subscription::modify(double publishing_interval_ms,
                                                             std::uint32_t lifetime_count,
                                                             std::uint32_t max_keep_alive_count,
                                                             std::uint32_t max_notifications_per_publish,
                                                             std::uint8_t priority) {
    // A copy of the shared pointer keeps the record alive while the coroutine is suspended; after
    // the co_await only this copy is used, so the Subscription handle may be destroyed meanwhile.
    // The other coroutines here do the same.
    auto impl = impl_;
    auto set = impl->active_set();
    if (!set) co_return std::unexpected(closed_error());
    ModifySubscriptionRequest request;
    request.subscription_id = impl->id;
    request.requested_publishing_interval = publishing_interval_on_wire(publishing_interval_ms);
    request.requested_lifetime_count = lifetime_count;
    request.requested_max_keep_alive_count = max_keep_alive_count;
    request.max_notifications_per_publish = max_notifications_per_publish;
    request.priority = priority;
    auto response = response_as<ModifySubscriptionResponse>(co_await set->link->request(std::move(request), 0));
    if (!response) co_return std::unexpected(response.error());
    // The interval is stored as the caller gave it, not as sent: 250.9 stays 250.9 here although
    // 250 went out.
    impl->settings.publishing_interval_ms = publishing_interval_ms;
    impl->settings.lifetime_count = lifetime_count;
    impl->settings.max_keep_alive_count = max_keep_alive_count;
    impl->settings.max_notifications_per_publish = max_notifications_per_publish;
    impl->settings.priority = priority;
    impl->granted = {response->revised_publishing_interval, response->revised_lifetime_count,
                     response->revised_max_keep_alive_count};
    co_return impl->granted;
}

asio::awaitable<Outcome<std::uint32_t>> Subscription::set_publishing_mode(bool enabled) {
    auto impl = impl_;
    auto set = impl->active_set();
    if (!set) co_return std::unexpected(closed_error());
    SetPublishingModeRequest request;
    request.publishing_enabled = enabled;
    request.subscription_ids = {impl->id};
    // An empty result list says nothing about the subscription: it is no success.
    auto results = counted_results<SetPublishingModeResponse>(co_await set->link->request(std::move(request), 0), 1);
    if (!results) co_return std::unexpected(results.error());
    const std::uint32_t result = results->front();
    // The flag follows the server's answer. A bad code leaves it unchanged and is returned as a
    // value, so callers must check both the outcome and the code.
    if (!opc_core::is_bad(result)) impl->publishing_enabled = enabled;
    co_return result;
}

asio::awaitable<Outcome<std::vector<MonitoredItemCreateResult>>> Subscription::create_items(
    std::vector<MonitoredItemCreateRequest> items, TimestampsToReturn timestamps) {
    auto impl = impl_;
    auto set = impl->active_set();
    if (!set) co_return std::unexpected(closed_error());
    CreateMonitoredItemsRequest request;
    request.subscription_id = impl->id;
    request.timestamps_to_return = timestamps;
    // Copied, not moved: the items are needed again below, when each accepted one is moved into
    // the record.
    request.items_to_create = items;
    auto results =
        counted_results<CreateMonitoredItemsResponse>(co_await set->link->request(std::move(request), 0), items.size());
    if (!results) co_return std::unexpected(results.error());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& result = (*results)[i];
        // Only accepted items are recorded, but the full result list is returned. If the second of
        // three is refused, items 0 and 2 are stored and the caller still sees three results in
        // request order.
        if (opc_core::is_bad(result.status_code)) continue;
        impl->items.push_back({std::move(items[i]), timestamps, result.monitored_item_id,
                               result.revised_sampling_interval, result.revised_queue_size});
    }
    co_return std::move(*results);
}

asio::awaitable<Outcome<std::vector<MonitoredItemModifyResult>>> Subscription::modify_items(
    std::vector<MonitoredItemModifyRequest> items, TimestampsToReturn timestamps) {
    auto impl = impl_;
    auto set = impl->active_set();
    if (!set) co_return std::unexpected(closed_error());
    ModifyMonitoredItemsRequest request;
    request.subscription_id = impl->id;
    request.timestamps_to_return = timestamps;
    request.items_to_modify = items;
    auto results =
        counted_results<ModifyMonitoredItemsResponse>(co_await set->link->request(std::move(request), 0), items.size());
    if (!results) co_return std::unexpected(results.error());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& result = (*results)[i];
        if (opc_core::is_bad(result.status_code)) continue;
        // Results are matched to requests by position, but to stored items by the server's id,
        // because the list may hold other items in another order. An id that is not stored changes
        // nothing locally.
        for (auto& item : impl->items)
            if (item.monitored_item_id == items[i].monitored_item_id) {
                // Only the parameters, timestamps and revised values are replaced; the rest of the
                // stored create request stays.
                item.request.requested_parameters = items[i].requested_parameters;
                item.timestamps = timestamps;
                item.revised_sampling_interval = result.revised_sampling_interval;
                item.revised_queue_size = result.revised_queue_size;
            }
    }
    co_return std::move(*results);
}

asio::awaitable<Outcome<std::vector<std::uint32_t>>> Subscription::delete_items(std::vector<std::uint32_t> ids) {
    auto impl = impl_;
    auto set = impl->active_set();
    if (!set) co_return std::unexpected(closed_error());
    DeleteMonitoredItemsRequest request;
    request.subscription_id = impl->id;
    request.monitored_item_ids = ids;
    auto results =
        counted_results<DeleteMonitoredItemsResponse>(co_await set->link->request(std::move(request), 0), ids.size());
    if (!results) co_return std::unexpected(results.error());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto result = (*results)[i];
        // An id the server does not know is as good as deleted, so its local entry goes too. Any
        // other bad status keeps the entry, since the item may still exist on the server.
        if (opc_core::is_bad(result) && result != status::Bad_MonitoredItemIdInvalid) continue;
        std::erase_if(impl->items, [&](const MonitoredItem& item) { return item.monitored_item_id == ids[i]; });
    }
    co_return std::move(*results);
}

// Fetches one earlier message again and hands it to the caller, marked as republished. When the
// request fails nothing is acknowledged.
asio::awaitable<Outcome<Notification>> Subscription::republish(std::uint32_t sequence_number) {
    auto impl = impl_;
    auto set = impl->active_set();
    if (!set) co_return std::unexpected(closed_error());
    RepublishRequest request;
    request.subscription_id = impl->id;
    request.retransmit_sequence_number = sequence_number;
    auto response = response_as<RepublishResponse>(co_await set->link->request(std::move(request), 0));
    if (!response) co_return std::unexpected(response.error());
    // The server keeps the message for retransmission until it is acknowledged.
    set->acknowledge(impl->id, sequence_number);
    co_return decode_notification(impl->id, response->notification_message, true);
}

asio::awaitable<Outcome<std::uint32_t>> Subscription::remove() {
    auto impl = impl_;
    auto set = impl->active_set();
    if (!set) co_return std::unexpected(closed_error());
    auto result = co_await set->delete_on_server(impl->id);
    if (!result) co_return result;
    // Bad_SubscriptionIdInvalid means the server no longer has the subscription, so the local
    // record is closed as after a successful delete. With any other bad code it stays open, and
    // the caller can try again.
    if (!opc_core::is_bad(*result) || *result == status::Bad_SubscriptionIdInvalid)
        impl->close(SubscriptionState::Closed, std::nullopt);
    co_return result;
}

// Closes the record locally without telling the server. The state check makes a repeated call, or
// one on a record that has already ended, do nothing.
void Subscription::forget() {
    if (impl_->state == SubscriptionState::Active) impl_->close(SubscriptionState::Closed, std::nullopt);
}

std::shared_ptr<Subscriptions> Subscriptions::create(asio::any_io_executor executor, std::shared_ptr<ServiceLink> link) {
    auto impl = std::make_shared<Impl>(executor, std::move(link));
    // The link stores this listener, and the Impl in turn holds the link. A strong capture would
    // let the listener keep the Impl alive after its owner is gone; with the weak one, a late
    // reconnect simply finds nothing to do.
    std::weak_ptr<Impl> weak = impl;
    impl->link->add_reconnect_listener([weak](bool reactivated) {
        if (auto self = weak.lock()) self->on_reconnect(reactivated);
    });
    return std::shared_ptr<Subscriptions>(new Subscriptions(std::move(impl)));
}

std::shared_ptr<Subscriptions> Subscriptions::create(asio::any_io_executor executor,
                                                     const std::shared_ptr<Session>& session) {
    return create(executor, session_link(session));
}

// Coroutines still running hold their own reference to the Impl, so destroying this object alone
// would not end its work; the stop is therefore explicit.
Subscriptions::~Subscriptions() { impl_->stop(); }

asio::awaitable<Outcome<std::shared_ptr<Subscription>>> Subscriptions::create_subscription(
    SubscriptionSettings settings, std::shared_ptr<SubscriptionHandler> handler) {
    auto impl = impl_;
    if (impl->stopped) co_return failure(status::Bad_Shutdown, "the subscriptions have been stopped");
    // Filled in by create_on_server. The record is added only after its id, settings, granted
    // values and handler are set, so it is never listed half filled.
    std::uint32_t id = 0;
    auto granted = co_await impl->create_on_server(settings, true, id);
    if (!granted) co_return std::unexpected(granted.error());
    auto record = std::make_shared<Subscription::Impl>(impl->executor, impl);
    record->id = id;
    record->settings = settings;
    record->granted = *granted;
    record->handler = std::move(handler);
    impl->add(record);
    co_return std::make_shared<Subscription>(record);
}

// Creates a subscription and its items as one step. Only a failed create_items call undoes the
// subscription; single refused items do not, so the caller must look through the returned results.
asio::awaitable<Outcome<CreatedSubscription>> Subscriptions::create_with_items(
    SubscriptionSettings settings, std::shared_ptr<SubscriptionHandler> handler,
    std::vector<MonitoredItemCreateRequest> items, TimestampsToReturn timestamps) {
    auto impl = impl_;
    auto made = co_await create_subscription(settings, std::move(handler));
    if (!made) co_return std::unexpected(made.error());
    auto subscription = *made;
    auto results = co_await subscription->create_items(std::move(items), timestamps);
    if (!results) {
        // Without its items the subscription is of no use: it must not stay on the server.
        (void)co_await subscription->remove();
        // Covers a remove that failed, for example on a lost connection, and left the record
        // active. The outcome of remove is ignored, so the caller gets the error that caused the
        // clean-up.
        subscription->forget();
        co_return std::unexpected(results.error());
    }
    co_return CreatedSubscription{std::move(subscription), std::move(*results)};
}

std::shared_ptr<Subscription> Subscriptions::find(std::uint32_t subscription_id) const {
    const auto found = impl_->subscriptions.find(subscription_id);
    if (found == impl_->subscriptions.end()) return nullptr;
    // Makes a new handle on the shared record at each call. Two finds of one id give different
    // pointers but the same state, so compare ids rather than pointers.
    return std::make_shared<Subscription>(found->second);
}

std::optional<GrantedValues> Subscriptions::granted(std::uint32_t subscription_id) const {
    const auto found = impl_->subscriptions.find(subscription_id);
    if (found == impl_->subscriptions.end()) return std::nullopt;
    return found->second->granted;
}

std::size_t Subscriptions::size() const { return impl_->subscriptions.size(); }
std::size_t Subscriptions::outstanding_publish_requests() const { return impl_->outstanding; }
void Subscriptions::stop() { impl_->stop(); }

}  // namespace ua::client
