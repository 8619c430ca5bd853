// Subscriptions after a reconnect. A reactivated session still owns them: publishing simply goes
// on. A new session does not: they are transferred to it (TransferSubscriptions), and those the
// server cannot transfer (it lost them, say after a restart) are made again with their items and
// take their new ids. One that can be neither is marked failed and its handler told, so that
// data never stops without a word. The same happens when the server answers a Publish with
// Bad_NoSubscription while subscriptions are kept here: it no longer has them.
#include <ua/client/subscription_core.hpp>

#include <hvx_core/spawn.hpp>

#include <asio/co_spawn.hpp>

#include <fmt/format.h>

#include <map>

namespace ua::client {

using namespace ua::wire;

void Subscriptions::Impl::on_reconnect(bool reactivated) {
    if (stopped) return;
    ++epoch;
    halted = false;
    if (!reactivated) unsettle_all();
    if (!recovery_due()) {
        wake_workers();
        pump();
        return;
    }
    start_recovery();
}

void Subscriptions::Impl::recover_lost() {
    if (stopped) return;
    ++epoch;  // the answers still out speak of the subscriptions that are gone
    unsettle_all();
    start_recovery();
}

void Subscriptions::Impl::start_recovery() {
    if (recovering) return;  // the recovery under way sees that it must go round again
    recovering = true;
    asio::co_spawn(executor, recover(shared_from_this()), hvx_core::logged("ua::client", "subscription recovery"));
}

void Subscriptions::Impl::unsettle_all() {
    for (auto& [id, subscription] : subscriptions) {
        subscription->needs_recovery = true;
        unsettled.push_back(std::move(subscription));
    }
    subscriptions.clear();
}

bool Subscriptions::Impl::recovery_due() const { return !unsettled.empty(); }

void Subscriptions::Impl::wake_workers() {
    for (const auto& [id, subscription] : subscriptions) subscription->wake.cancel();
}

namespace {

void tell(const std::shared_ptr<Subscription::Impl>& subscription, SubscriptionChange change) {
    if (auto keep = subscription->handler) keep->on_change(change);
}

}  // namespace

asio::awaitable<void> Subscriptions::Impl::recover(std::shared_ptr<Impl> self) {
    const auto all = self->unsettled;
    TransferSubscriptionsRequest request;
    for (const auto& subscription : all) request.subscription_ids.push_back(subscription->id);
    request.send_initial_values = true;
    auto response = response_as<TransferSubscriptionsResponse>(co_await self->link->request(std::move(request), 0));
    // A server without the service, or an answer that does not match: every one is made again.
    const bool answered = response && response->results.size() == all.size();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& subscription = all[i];
        if (self->stopped) break;
        if (subscription->state != SubscriptionState::Active) continue;
        if (answered && !opc_core::is_bad(response->results[i].status_code)) {
            if (!self->settle(subscription)) continue;
            SubscriptionChange change;
            change.kind = SubscriptionChange::Kind::Transferred;
            change.subscription_id = change.previous_id = subscription->id;
            tell(subscription, std::move(change));
            continue;
        }
        co_await self->recreate(subscription);  // one the connection broke under stays unsettled
    }
    self->recovering = false;
    if (self->recovery_due() && self->link->connected() && !self->stopped) {
        // The connection broke and came back while this ran: once more on the session there is now.
        self->recovering = true;
        asio::co_spawn(self->executor, recover(self), hvx_core::logged("ua::client", "subscription recovery"));
        co_return;
    }
    self->halted = false;  // what is kept here is on the server again
    self->wake_workers();  // a transferred subscription's server still holds its messages
    self->pump();
}

// The items made again on subscription `id`, in groups of the same timestamps choice; `items`
// take their new ids (0 for one the server refused).
asio::awaitable<Outcome<void>> Subscriptions::Impl::recreate_items(std::uint32_t id, std::vector<MonitoredItem>& items) {
    std::map<TimestampsToReturn, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < items.size(); ++i) groups[items[i].timestamps].push_back(i);
    for (const auto& [timestamps, members] : groups) {
        CreateMonitoredItemsRequest request;
        request.subscription_id = id;
        request.timestamps_to_return = timestamps;
        for (const auto i : members) request.items_to_create.push_back(items[i].request);
        auto response = response_as<CreateMonitoredItemsResponse>(co_await link->request(std::move(request), 0));
        if (!response) co_return std::unexpected(response.error());
        if (response->results.size() != members.size())
            co_return failure(status::Bad_UnknownResponse, "CreateMonitoredItems returned no result");
        for (std::size_t k = 0; k < members.size(); ++k) {
            const auto& result = response->results[k];
            auto& item = items[members[k]];
            item.monitored_item_id = opc_core::is_bad(result.status_code) ? 0 : result.monitored_item_id;
            item.status_code = result.status_code;
            item.revised_sampling_interval = result.revised_sampling_interval;
            item.revised_queue_size = result.revised_queue_size;
        }
    }
    co_return Outcome<void>{};
}

asio::awaitable<bool> Subscriptions::Impl::recreate(std::shared_ptr<Subscription::Impl> subscription) {
    const std::uint32_t old_id = subscription->id;
    auto fail = [&](const Error& why) {
        // A connection that broke meanwhile is no verdict: the next reconnect tries again.
        if (!link->connected()) return false;
        SubscriptionChange change;
        change.kind = SubscriptionChange::Kind::Failed;
        change.subscription_id = change.previous_id = old_id;
        change.status = why.status;
        change.text = fmt::format("the subscription could not be made again: {}", why.text);
        subscription->close(SubscriptionState::Failed, std::move(change));
        return true;
    };
    std::uint32_t new_id = 0;
    auto granted = co_await create_on_server(subscription->settings, subscription->publishing_enabled, new_id);
    if (!granted) co_return fail(granted.error());
    std::vector<MonitoredItem> items = subscription->items;
    if (auto made = co_await recreate_items(new_id, items); !made) {
        // The half-made subscription must not stay behind on the server.
        (void)co_await delete_on_server(new_id);
        co_return fail(made.error());
    }
    if (subscription->state != SubscriptionState::Active) {
        (void)co_await delete_on_server(new_id);  // deleted by its owner meanwhile
        co_return true;
    }
    // The messages of the old subscription went with it.
    subscription->drop_queued(status::Bad_MessageNotAvailable, "the subscription was made again on a new session");
    subscription->id = new_id;
    subscription->granted = *granted;
    subscription->watch.reset();  // a new subscription numbers its messages from 1
    subscription->handed_on.clear();
    subscription->pending.clear();
    subscription->items = items;
    std::erase_if(subscription->items, [](const MonitoredItem& item) { return item.monitored_item_id == 0; });
    if (!settle(subscription)) co_return true;
    SubscriptionChange change;
    change.kind = SubscriptionChange::Kind::Recreated;
    change.subscription_id = new_id;
    change.previous_id = old_id;
    change.items = std::move(items);
    tell(subscription, std::move(change));
    co_return true;
}

}  // namespace ua::client
