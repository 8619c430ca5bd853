// The publish engine of a session's subscriptions, and the republish worker of each subscription.
#include <ua/client/subscription_core.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_core/spawn.hpp>

#include <asio/co_spawn.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <chrono>

namespace ua::client {

using namespace ua::wire;

using hvx_core::async::nothrow;

namespace {

constexpr std::size_t min_outstanding = 2;
constexpr std::size_t max_outstanding = 10;
// After a Publish failure that is neither a time-out nor a lost connection, the next one waits.
constexpr auto publish_retry_pause = std::chrono::seconds(1);

}  // namespace

void Subscription::Impl::on_message(const Notification& notification) {
    const std::uint32_t number = notification.sequence_number;
    // A copy of a message handed on already (fetched by Republish, then sent once more through
    // Publish) brings nothing new: neither its data nor a gap, which its old number would show.
    if (!notification.keep_alive && handed_on.contains(number)) return;
    if (notification.keep_alive) ++stats.keep_alives;
    else ++stats.messages;
    // One waiting for Republish came after all: it is old and moves the watch nowhere.
    const bool awaited = !notification.keep_alive && pending.contains(number);
    const SequenceGap gap =
        settings.republish_lost && !awaited ? watch.observe(number, !notification.keep_alive) : SequenceGap{};
    if (!notification.keep_alive) {
        if (gap.behind) handed_on.clear();  // the server numbers from here again
        handed_on.add(number);
    }
    auto keep = handler;  // the handler may end the record
    if (keep) keep->on_notification(notification);
    if (state != SubscriptionState::Active) return;
    if (notification.status_change && *notification.status_change == status::Bad_Timeout) {
        SubscriptionChange change;
        change.kind = SubscriptionChange::Kind::Closed;
        change.subscription_id = change.previous_id = id;
        change.status = *notification.status_change;
        change.text = "the server ended the subscription";
        close(SubscriptionState::Closed, std::move(change));
        return;
    }
    queue_lost(gap);
}

void Subscription::Impl::queue_lost(const SequenceGap& gap) {
    stats.lost += gap.beyond;
    bool queued = false;
    for (const auto number : gap.fetch) {
        if (pending.contains(number)) continue;
        if (republish_queue.size() >= republish_queue_limit) {
            ++stats.lost;
            continue;
        }
        pending.insert(number);
        republish_queue.push_back(number);
        queued = true;
    }
    if (queued) wake.cancel();
}

void Subscription::Impl::close(SubscriptionState final_state, std::optional<SubscriptionChange> change) {
    if (state != SubscriptionState::Active) return;
    state = final_state;
    republish_queue.clear();
    pending.clear();
    wake.cancel();
    if (auto owner = set.lock()) {
        const auto found = owner->subscriptions.find(id);
        if (found != owner->subscriptions.end() && found->second.get() == this) owner->subscriptions.erase(found);
        std::erase_if(owner->unsettled, [this](const auto& kept) { return kept.get() == this; });
    }
    if (change)
        if (auto keep = handler) keep->on_change(*change);
}

void Subscription::Impl::drop_queued(std::uint32_t status, const std::string& text) {
    const auto numbers = std::exchange(republish_queue, {});
    for (const auto number : numbers) {
        pending.erase(number);
        ++stats.lost;
        SubscriptionChange change;
        change.kind = SubscriptionChange::Kind::RepublishFailed;
        change.subscription_id = change.previous_id = id;
        change.status = status;
        change.text = text;
        change.sequence_number = number;
        if (auto keep = handler) keep->on_change(change);
    }
}

asio::awaitable<void> Subscription::Impl::until_woken() {
    wake.expires_at(asio::steady_timer::time_point::max());
    co_await wake.async_wait(nothrow);
}

asio::awaitable<void> Subscription::Impl::republish_worker(std::shared_ptr<Impl> self) {
    while (self->state == SubscriptionState::Active) {
        if (self->republish_queue.empty()) {
            co_await self->until_woken();
            continue;
        }
        auto set = self->set.lock();
        if (!set || set->stopped) co_return;
        if (!set->link->connected() || self->needs_recovery) {
            // Nothing can be fetched now: the numbers wait until the reconnect has the subscription
            // back on the server, and it wakes this worker.
            set.reset();
            co_await self->until_woken();
            continue;
        }
        const std::uint32_t number = self->republish_queue.front();
        self->republish_queue.pop_front();
        if (self->handed_on.contains(number)) {  // Publish brought it meanwhile
            self->pending.erase(number);
            continue;
        }
        RepublishRequest request;
        request.subscription_id = self->id;
        request.retransmit_sequence_number = number;
        auto response = response_as<RepublishResponse>(co_await set->link->request(std::move(request), 0));
        if (self->state != SubscriptionState::Active) co_return;
        if (!response && !set->link->connected()) {
            // A broken connection is no answer: the number is asked for again after the reconnect.
            self->republish_queue.push_front(number);
            continue;
        }
        self->pending.erase(number);
        if (!response) {
            ++self->stats.republish_failed;
            SubscriptionChange change;
            change.kind = SubscriptionChange::Kind::RepublishFailed;
            change.subscription_id = change.previous_id = self->id;
            change.status = response.error().status;
            change.text = response.error().text;
            change.sequence_number = number;
            if (auto keep = self->handler) keep->on_change(change);
            continue;
        }
        set->acknowledge(self->id, number);
        if (self->handed_on.contains(number)) continue;  // Publish brought it while the Republish was out
        self->handed_on.add(number);
        ++self->stats.republished;
        auto keep = self->handler;
        if (keep) keep->on_notification(decode_notification(self->id, response->notification_message, true));
    }
}

std::size_t Subscriptions::Impl::publish_target() const {
    std::size_t target = std::clamp(subscriptions.size() + 1, min_outstanding, max_outstanding);
    if (server_limit > 0) target = std::min(target, server_limit);
    return target;
}

// A Publish waits at the server until a notification or a keep-alive is due; with several
// outstanding, the last may wait for each of the ones before it.
std::uint32_t Subscriptions::Impl::publish_timeout_ms() const {
    double longest = 0;
    for (const auto& [id, subscription] : subscriptions)
        longest = std::max(longest, subscription->granted.publishing_interval_ms *
                                        std::max<std::uint32_t>(subscription->granted.max_keep_alive_count, 1));
    const double total = link->request_timeout_ms() + longest * static_cast<double>(publish_target());
    return static_cast<std::uint32_t>(std::min(total, 600'000.0));
}

void Subscriptions::Impl::pump() {
    if (stopped || halted || recovering || subscriptions.empty() || !link->connected()) return;
    // A Publish on a broken channel fails before its spawn returns, while the session does not
    // know yet: refilling from inside this call would never give the runtime back. Such a failure
    // tries again later, and the number to send is fixed before the first one goes.
    if (pumping) return pump_later();
    pumping = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{pumping};
    const std::size_t target = publish_target();
    for (std::size_t missing = outstanding < target ? target - outstanding : 0; missing > 0; --missing) {
        ++outstanding;
        asio::co_spawn(executor, publish_one(shared_from_this()), hvx_core::logged("ua::client", "publish"));
    }
}

void Subscriptions::Impl::pump_later() {
    if (retry_armed || stopped) return;
    retry_armed = true;
    retry.expires_after(publish_retry_pause);
    retry.async_wait([weak = weak_from_this()](std::error_code) {
        if (auto self = weak.lock()) {
            self->retry_armed = false;
            self->pump();
        }
    });
}

void Subscriptions::Impl::acknowledge(std::uint32_t subscription_id, std::uint32_t sequence_number) {
    acknowledgements.push_back({subscription_id, sequence_number});
}

asio::awaitable<void> Subscriptions::Impl::publish_one(std::shared_ptr<Impl> self) {
    PublishRequest request;
    request.subscription_acknowledgements = std::exchange(self->acknowledgements, {});
    const auto sent = request.subscription_acknowledgements;
    const std::uint64_t sent_in = self->epoch;
    auto answer = co_await self->link->request(std::move(request), self->publish_timeout_ms());
    --self->outstanding;
    if (self->stopped) co_return;
    auto response = response_as<PublishResponse>(std::move(answer));
    if (response) {
        self->on_publish(*response);
        self->pump();
        co_return;
    }
    // The server may not have seen these acknowledgements; one it already took is answered with
    // Bad_SequenceNumberUnknown, which costs nothing.
    self->acknowledgements.insert(self->acknowledgements.begin(), sent.begin(), sent.end());
    const std::uint32_t why = response.error().status;
    if (why == status::Bad_TooManyPublishRequests) {
        self->server_limit = std::max<std::size_t>(self->outstanding, 1);  // hold this one back
        self->pump();
    } else if (why == status::Bad_NoSubscription) {
        if (sent_in == self->epoch) {
            self->halted = true;
            // The session has none of the subscriptions kept here (their lifetime ran out while
            // the connection was down): they are made again, or marked failed.
            if (!self->subscriptions.empty()) self->recover_lost();
        } else {
            self->pump();
        }
    } else if (why == status::Bad_Timeout) {
        self->pump();
    } else if (self->link->connected()) {
        self->pump_later();
    }
    // Otherwise the connection is gone: the reconnect starts publishing again.
}

void Subscriptions::Impl::on_publish(const PublishResponse& response) {
    const auto& message = response.notification_message;
    if (!message.notification_data.empty()) acknowledge(response.subscription_id, message.sequence_number);
    const auto found = subscriptions.find(response.subscription_id);
    if (found == subscriptions.end()) return;
    auto subscription = found->second;
    subscription->on_message(decode_notification(response.subscription_id, message, false));
}

void Subscriptions::Impl::add(const std::shared_ptr<Subscription::Impl>& subscription) {
    if (!settle(subscription)) return;
    asio::co_spawn(executor, Subscription::Impl::republish_worker(subscription),
                   hvx_core::logged("ua::client", "republish"));
    ++epoch;
    halted = false;
    pump();
}

bool Subscriptions::Impl::settle(const std::shared_ptr<Subscription::Impl>& subscription) {
    std::erase(unsettled, subscription);
    subscription->needs_recovery = false;
    const auto [at, placed] = subscriptions.try_emplace(subscription->id, subscription);
    if (placed || at->second == subscription) return true;
    // Notifications under this id belong to the one there: this one could never tell its own.
    SubscriptionChange change;
    change.kind = SubscriptionChange::Kind::Failed;
    change.subscription_id = change.previous_id = subscription->id;
    change.status = status::Bad_UnknownResponse;
    change.text = "the server gave it the id of another subscription";
    subscription->close(SubscriptionState::Failed, std::move(change));
    return false;
}

asio::awaitable<Outcome<std::uint32_t>> Subscriptions::Impl::delete_on_server(std::uint32_t subscription_id) {
    DeleteSubscriptionsRequest request;
    request.subscription_ids = {subscription_id};
    auto response = response_as<DeleteSubscriptionsResponse>(co_await link->request(std::move(request), 0));
    if (!response) co_return std::unexpected(response.error());
    if (response->results.empty()) co_return failure(status::Bad_UnknownResponse, "DeleteSubscriptions returned no result");
    co_return response->results.front();
}

asio::awaitable<Outcome<GrantedValues>> Subscriptions::Impl::create_on_server(const SubscriptionSettings& settings,
                                                                               bool enabled, std::uint32_t& id) {
    CreateSubscriptionRequest request;
    request.requested_publishing_interval = publishing_interval_on_wire(settings.publishing_interval_ms);
    request.requested_lifetime_count = settings.lifetime_count;
    request.requested_max_keep_alive_count = settings.max_keep_alive_count;
    request.max_notifications_per_publish = settings.max_notifications_per_publish;
    request.publishing_enabled = enabled;
    request.priority = settings.priority;
    auto response = response_as<CreateSubscriptionResponse>(co_await link->request(std::move(request), 0));
    if (!response) co_return std::unexpected(response.error());
    id = response->subscription_id;
    co_return GrantedValues{response->revised_publishing_interval, response->revised_lifetime_count,
                            response->revised_max_keep_alive_count};
}

void Subscriptions::Impl::stop() {
    if (stopped) return;
    stopped = true;
    retry.cancel();
    auto all = std::move(subscriptions);
    subscriptions.clear();
    auto waiting = std::move(unsettled);
    unsettled.clear();
    for (auto& [id, subscription] : all) subscription->close(SubscriptionState::Closed, std::nullopt);
    for (auto& subscription : waiting) subscription->close(SubscriptionState::Closed, std::nullopt);
}

}  // namespace ua::client
