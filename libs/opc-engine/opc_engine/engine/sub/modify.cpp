/*
 * Carries changes to an existing subscription through to the server and then into the shared
 * record. Each method first copies what it needs out of the record, then waits for a session,
 * makes its service call and only afterwards writes the outcome back. No pointer into the shared
 * state is kept across a co_await; the write looks the record up again and does nothing for a
 * subscription that has gone meanwhile. Both the record's server id and an entry in the task's
 * `live` map are required before the server is asked. Failures go to the error queue and end the
 * method before the record is touched.
 */
#include <opc_engine/engine/sub/modify.hpp>

#include <opc_engine/engine/conn/session_wait.hpp>
#include <opc_engine/stack/services.hpp>
#include <opc_engine/stack/subscriptions.hpp>

#include <fmt/format.h>

namespace opc_engine::engine::sub {
namespace {

// A copy taken under the read, so that it stays usable while the coroutine is suspended and the
// record may change.
struct Found {
    std::optional<std::uint32_t> keep_alive;
    std::optional<std::uint32_t> lifetime;
    std::uint32_t max_notifications = 0;
    std::uint8_t priority = 0;
    std::optional<std::uint32_t> server_id;
};

// Queues the error for the connection and, when a request id is given, also stores a Failed result
// under that id. Callers that pass no id leave only the queued error.
void report(SubTask& task, const shared::EngineError& error, std::optional<RequestId> request = std::nullopt) {
    task.start.shared->put_error(task.start.conn, error.text, error.status);
    if (request) task.start.shared->put_result(*request, task.start.conn, shared::Failed{error});
}

// The record's server facts, or the report why there is nothing to ask the server.
std::optional<Found> look_up(SubTask& task, SubId sub, std::optional<RequestId> request = std::nullopt) {
    auto& start = task.start;
    const auto found = start.shared->read([&](const shared::State& s) -> std::optional<Found> {
        const auto* record = s.connection(start.conn);
        const auto* subscription = record ? record->subs.subscription(sub) : nullptr;
        if (!subscription) return std::nullopt;
        return Found{subscription->revised_keep_alive_count, subscription->revised_lifetime_count,
                     subscription->max_notifications_per_publish, subscription->priority, subscription->server_id};
    });
    // An empty result here means that either the connection or the subscription has no record.
    if (!found) {
        report(task, {fmt::format("unknown subscription: {}", opc_engine::text(sub)), std::nullopt}, request);
        return std::nullopt;
    }
    // A record alone is not enough: callers go on to `task.live.at(sub)`, which throws for a
    // missing key. Since the task carries out one command at a time, the entry checked here is
    // still there after their waits.
    if (!found->server_id || !task.live.contains(sub)) {
        report(task, {fmt::format("subscription {} is not active", opc_engine::text(sub)), std::nullopt}, request);
        return std::nullopt;
    }
    return found;
}

// Applies `change` to the record in one write and stamps subscription and connection with that
// write's version. If the subscription is gone, `change` is not called, though the connection is
// still stamped.
template <class Change>
void change_subscription(SubTask& task, SubId sub, Change&& change) {
    task.start.shared->write([&](shared::State& s, std::uint64_t version) {
        auto* record = s.connection(task.start.conn);
        if (!record) return;
        record->stamp = version;
        auto* subscription = record->subs.subscription(sub);
        if (!subscription) return;
        change(*subscription);
        subscription->stamp = version;
    });
}

}  // namespace

// Only the publishing interval comes from the command. The service call carries the other
// parameters too, so they are filled from the record to keep them from being altered by the way.
asio::awaitable<void> modify_subscription(SubTask& task, ModifySubscription command) {
    const SubId sub = command.sub;
    const double publishing_ms = command.publishing_ms;
    const auto found = look_up(task, sub, command.request);
    if (!found) co_return;
    // The keep-alive count must be settled first because the lifetime is derived from it. Counts
    // the server granted earlier are preferred; the connection's defaults stand in when there are
    // none.
    const auto keep_alive = found->keep_alive.value_or(task.start.defaults.keep_alive_count);
    // With a keep-alive count of 40 and a lifetime of 100, the lifetime sent is 120; with 10 and
    // 100 it stays 100.
    const auto lifetime = lifetime_for(found->lifetime.value_or(task.start.defaults.lifetime_count), keep_alive);
    auto session = co_await conn::wait_for_session(*task.start.shared, task.start.session, task.start.conn);
    if (!session) co_return report(task, session.error(), command.request);
    auto& live = task.live.at(sub);
    auto granted = co_await stack::modify_subscription(*live.subscription, publishing_ms, keep_alive, lifetime,
                                                       found->max_notifications, found->priority);
    if (!granted) co_return report(task, granted.error(), command.request);
    // Asked-for and granted values are kept side by side, since the server may revise what it was
    // sent. The revised counts stored here are the starting point of the next modification.
    change_subscription(task, sub, [&](shared::SubState& record) {
        record.publishing_ms = publishing_ms;
        record.revised_publishing_ms = granted->publishing_ms;
        record.revised_keep_alive_count = granted->keep_alive_count;
        record.revised_lifetime_count = granted->lifetime_count;
        record.requested_keep_alive_count = keep_alive;
        record.requested_lifetime_count = lifetime;
    });
}

asio::awaitable<void> set_publishing(SubTask& task, SubId sub, bool enabled) {
    if (!look_up(task, sub)) co_return;
    // The session value itself is not used; the wait only makes sure there is one before the
    // subscription is asked.
    auto session = co_await conn::wait_for_session(*task.start.shared, task.start.session, task.start.conn);
    if (!session) co_return report(task, session.error());
    auto status = co_await stack::set_publishing_mode(*task.live.at(sub).subscription, enabled);
    // Two failures are told apart: the call produced no status at all, or the server answered with
    // a bad one. The record's flag changes only after both checks.
    if (!status) co_return report(task, status.error());
    if (opc_core::is_bad(*status))
        co_return report(task, {fmt::format("SetPublishingMode refused for {}", opc_engine::text(sub)), *status});
    change_subscription(task, sub, [&](shared::SubState& record) { record.publishing_enabled = enabled; });
}

// Unlike the other two changes this one can succeed in part: each item is looked up, answered and
// recorded on its own, so one unknown handle or one refusal does not stop the rest.
asio::awaitable<void> modify_items(SubTask& task, ModifyItems command) {
    auto& start = task.start;
    // What is sent for one item. The order of the entries matters, because results are matched to
    // them by position.
    struct Entry {
        ItemHandle handle;
        std::uint32_t server_item_id = 0;
        double sampling = 0;
        std::uint32_t queue = 0;
    };
    struct Look {
        bool found = false;
        std::optional<std::uint32_t> server_id;
        std::vector<Entry> entries;
        std::vector<ItemHandle> missing;
    };
    const auto look = start.shared->read([&](const shared::State& s) {
        Look out;
        const auto* record = s.connection(start.conn);
        const auto* subscription = record ? record->subs.subscription(command.sub) : nullptr;
        if (!subscription) return out;
        out.found = true;
        out.server_id = subscription->server_id;
        for (const auto& change : command.items) {
            const auto* item = subscription->item(change.handle);
            if (!item || !item->server_item_id) {
                out.missing.push_back(change.handle);
                continue;
            }
            // A value the change leaves out keeps the one last asked for. An item with sampling
            // 250 and queue 1, changed only to queue 5, is sent as 250 and 5.
            out.entries.push_back({change.handle, *item->server_item_id, change.sampling_ms.value_or(item->sampling_ms),
                                   change.queue_size.value_or(item->queue_size)});
        }
        return out;
    });
    if (!look.found) {
        start.shared->put_error(start.conn, fmt::format("unknown subscription: {}", opc_engine::text(command.sub)));
        co_return;
    }
    const auto live = task.live.find(command.sub);
    if (!look.server_id || live == task.live.end()) {
        start.shared->put_error(start.conn, fmt::format("subscription {} is not active", opc_engine::text(command.sub)));
        co_return;
    }
    for (const auto handle : look.missing)
        start.shared->put_error(start.conn, fmt::format("{} is not an item of {} that exists on the server",
                                                        opc_engine::text(handle), opc_engine::text(command.sub)));
    // Nothing is left to ask when no item was found on the server, so neither the wait nor an
    // empty call is made.
    if (look.entries.empty()) co_return;
    auto session = co_await conn::wait_for_session(*start.shared, start.session, start.conn);
    if (!session) co_return report(task, session.error());
    std::vector<ua::wire::MonitoredItemModifyRequest> requests;
    requests.reserve(look.entries.size());
    for (const auto& entry : look.entries) {
        ua::wire::MonitoredItemModifyRequest request;
        request.monitored_item_id = entry.server_item_id;
        // The request carries the client handle again, and the server tags the item's
        // notifications with it, so it must remain the item's own handle.
        request.requested_parameters.client_handle = entry.handle.value;
        request.requested_parameters.sampling_interval = entry.sampling;
        request.requested_parameters.queue_size = entry.queue;
        request.requested_parameters.discard_oldest = true;
        requests.push_back(std::move(request));
    }
    auto results = co_await live->second.subscription->modify_items(std::move(requests), ua::wire::TimestampsToReturn::Both);
    if (!results) co_return report(task, stack::stack_failure(results.error()));
    // Guards the pairing against a result list of another length: with 5 entries and 4 results,
    // the fifth item's record stays as it was.
    const std::size_t pairs = std::min(results->size(), look.entries.size());
    std::vector<std::uint32_t> refused;
    start.shared->write([&](shared::State& s, std::uint64_t version) {
        auto* record = s.connection(start.conn);
        auto* subscription = record ? record->subs.subscription(command.sub) : nullptr;
        for (std::size_t k = 0; k < pairs; ++k) {
            const auto& result = (*results)[k];
            // Refusals are collected before the record is consulted, so they are reported below
            // even if the subscription has gone. They are queued after the write has returned, not
            // from within its callback.
            if (opc_core::is_bad(result.status_code)) {
                refused.push_back(result.status_code);
                continue;
            }
            auto* item = subscription ? subscription->item(look.entries[k].handle) : nullptr;
            if (!item) continue;
            item->sampling_ms = look.entries[k].sampling;
            item->queue_size = look.entries[k].queue;
            item->revised_sampling_ms = result.revised_sampling_interval;
            item->revised_queue_size = result.revised_queue_size;
            item->stamp = version;
        }
        // The stamps move even if the server refused the whole list.
        if (subscription) subscription->stamp = version;
        if (record) record->stamp = version;
    });
    for (const auto status : refused)
        start.shared->put_error(start.conn, fmt::format("the server refused to modify an item of {}",
                                                        opc_engine::text(command.sub)),
                                status);
}

}  // namespace opc_engine::engine::sub
