/*
 * Runs the subscription commands of one connection from a channel, one after another, until the
 * channel delivers no further value. Two sets of data are kept in step: the shared records, which
 * others read, and the task's `live` map, which holds the client subscription objects and their
 * handlers. Creating or adding writes the records first and asks the server second; deleting asks
 * the server first and drops the records last. Work on a subscription needs a record with a server
 * id as well as a `live` entry. Records are looked up anew in each read or write, because a
 * co_await may lie between them.
 */
#include <opc_engine/engine/sub/task.hpp>

#include <opc_engine/engine/conn/session_wait.hpp>
#include <opc_engine/engine/debug_text.hpp>
#include <opc_engine/engine/sub/items.hpp>
#include <opc_engine/engine/sub/modify.hpp>
#include <opc_engine/stack/services.hpp>
#include <opc_engine/stack/subscriptions.hpp>

#include <opc_core/nodeid/text.hpp>
#include <opc_core/value.hpp>

#include <hvx_core/async_wait.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace opc_engine::engine::sub {
namespace {

// Shared by the commands that find no record for the id.
std::string unknown_subscription(SubId sub) { return fmt::format("unknown subscription: {}", opc_engine::text(sub)); }
std::string not_active(SubId sub) { return fmt::format("subscription {} is not active", opc_engine::text(sub)); }

// The browsed node's display name, else the NodeId's text.
std::string node_name(const shared::ConnRecord& record, const opc_core::NodeId& node) {
    const auto known = record.node_info.nodes.find(node);
    // A node can be known without a display name text; it then falls through to the NodeId form
    // like an unknown one.
    if (known != record.node_info.nodes.end() && known->second.display_name.text) return *known->second.display_name.text;
    std::string out;
    if (node.namespace_index != 0) out = fmt::format("ns={};", node.namespace_index);
    opc_core::nodeid::text::write_identifier(out, node.identifier);
    return out;
}

// Builds the records of new items (label rule, history limit) and appends them to `subscription`.
void add_item_records(const shared::ConnRecord& record, shared::SubState& subscription,
                      const std::vector<ItemRequest>& items, std::size_t history_limit, std::uint64_t version) {
    // The caller must already be inside a write, as the records are changed in place, and must
    // stamp subscription and connection itself.
    for (const auto& request : items) {
        auto item = shared::ItemState::make(request, item_label(record, request), version);
        // Without a requested display name the label already is the node's name, so there is
        // nothing further to keep.
        if (request.display_name) item.own_name = node_name(record, request.node);
        // A configured limit of 0 becomes 1, so an item's limit is at least one history point.
        item.history_limit = std::max<std::size_t>(1, history_limit);
        // The index is set before the append, when the current size is exactly the position the
        // item is about to take: with 3 items present, the new one gets index 3. Swapping the two
        // lines would make it off by one. A handle that occurs twice leads to the later item.
        subscription.item_index[item.handle] = subscription.items.size();
        subscription.items.push_back(std::move(item));
    }
}

// Works in two stages: a pending record goes into the shared state, then the server is asked and
// the record becomes active with the granted values. A failure in between is handed to
// `fail_subscription` together with the id of the record already made.
asio::awaitable<void> create_subscription(SubTask& task, CreateSubscription command) {
    auto& start = task.start;
    const double publishing_ms = command.publishing_ms.value_or(static_cast<double>(start.defaults.publishing_ms));
    const auto keep_alive = command.keep_alive_count.value_or(start.defaults.keep_alive_count);
    const auto lifetime = command.lifetime_count.value_or(start.defaults.lifetime_count);
    // Zero sets no limit on notifications per publish. The limit begins above 1000 items: 1000
    // items give 0, 1001 items give 1000.
    const std::uint32_t max_notifications = command.items.size() > 1000 ? 1000 : 0;
    std::optional<std::string> refused;
    // The duplicate check and the append share one write, so no other writer can add the same id
    // between them. A refusal is carried out in `refused` and queued once the write has returned.
    start.shared->write([&](shared::State& s, std::uint64_t version) {
        auto* record = s.connection(start.conn);
        if (!record) {
            refused = fmt::format("unknown connection: {}", opc_engine::text(start.conn));
            return;
        }
        if (record->subs.subscription(command.sub)) {
            refused = fmt::format("subscription {} exists already", opc_engine::text(command.sub));
            return;
        }
        shared::SubState subscription;
        subscription.sub = command.sub;
        subscription.publishing_ms = publishing_ms;
        subscription.requested_keep_alive_count = keep_alive;
        subscription.requested_lifetime_count = lifetime;
        subscription.max_notifications_per_publish = max_notifications;
        subscription.message_log_limit = std::max<std::size_t>(1, start.message_log_limit);
        add_item_records(*record, subscription, command.items, start.history_limit, version);
        subscription.stamp = version;
        record->subs.subscriptions.push_back(std::move(subscription));
        record->stamp = version;
    });
    if (refused) {
        start.shared->put_error(start.conn, *refused);
        co_return;
    }
    auto session = co_await conn::wait_for_session(*start.shared, start.session, start.conn);
    if (!session) {
        fail_subscription(*start.shared, start.conn, command.sub, session.error());
        co_return;
    }
    // The handler has to exist before the server call, which takes it as an argument, while the
    // subscription exists only afterwards; `attach` below closes that circle.
    auto handler = std::make_shared<NotificationHandler>(start.shared, start.conn, command.sub, start.stats_window);
    auto created = co_await stack::create_subscription(*session, handler, publishing_ms, keep_alive, lifetime,
                                                       max_notifications, true);
    if (!created) {
        fail_subscription(*start.shared, start.conn, command.sub, created.error());
        co_return;
    }
    handler->attach(created->subscription);
    // Entered before the record gets its server id, so a record that shows one as a result of this
    // command already has its live counterpart.
    task.live[command.sub] = {created->subscription, handler};
    start.shared->write([&](shared::State& s, std::uint64_t version) {
        auto* record = s.connection(start.conn);
        auto* subscription = record ? record->subs.subscription(command.sub) : nullptr;
        // The record may have been dropped while the server was being asked; there is then nothing
        // to fill in.
        if (!subscription) return;
        subscription->server_id = created->server_id;
        subscription->revised_publishing_ms = created->revised_publishing_ms;
        subscription->revised_keep_alive_count = created->revised_keep_alive_count;
        subscription->revised_lifetime_count = created->revised_lifetime_count;
        subscription->state = shared::RecordState::Active;
        subscription->stamp = version;
        record->stamp = version;
    });
    // Items come last since they need the subscription on the server. Their attributes are read
    // only after the creation has finished.
    co_await create_items(task, *(*session)->session, *created->subscription, command.sub, command.items);
    co_await read_item_attributes(task, *(*session)->session, command.sub, command.items);
}

// Appends the item records at once, even when the subscription is not active, and only then finds
// out whether the server can be asked.
asio::awaitable<void> add_items(SubTask& task, AddItems command) {
    auto& start = task.start;
    bool found = false;
    start.shared->write([&](shared::State& s, std::uint64_t version) {
        auto* record = s.connection(start.conn);
        auto* subscription = record ? record->subs.subscription(command.sub) : nullptr;
        if (!subscription) return;
        found = true;
        add_item_records(*record, *subscription, command.items, start.history_limit, version);
        subscription->stamp = version;
        record->stamp = version;
    });
    if (!found) {
        start.shared->put_error(start.conn, unknown_subscription(command.sub));
        co_return;
    }
    const auto live = task.live.find(command.sub);
    const bool active = start.shared->read([&](const shared::State& s) {
        const auto* record = s.connection(start.conn);
        const auto* subscription = record ? record->subs.subscription(command.sub) : nullptr;
        return subscription && subscription->server_id.has_value();
    });
    if (!active || live == task.live.end()) {
        // The records are already in place here, so the failure goes to `fail_items` along with
        // the items and not just to the error queue.
        fail_items(*start.shared, start.conn, command.sub, command.items, {not_active(command.sub), std::nullopt});
        co_return;
    }
    auto session = co_await conn::wait_for_session(*start.shared, start.session, start.conn);
    if (!session) {
        fail_items(*start.shared, start.conn, command.sub, command.items, session.error());
        co_return;
    }
    co_await create_items(task, *(*session)->session, *live->second.subscription, command.sub, command.items);
    co_await read_item_attributes(task, *(*session)->session, command.sub, command.items);
}

// Asks the server to delete the items it knows, then removes the records. Handles without a
// record, or whose item has no server id, are left out of the server call without an error.
asio::awaitable<void> remove_items(SubTask& task, RemoveItems command) {
    auto& start = task.start;
    struct Look {
        bool found = false;
        std::vector<std::uint32_t> ids;
        std::optional<std::uint32_t> server_id;
    };
    const auto look = start.shared->read([&](const shared::State& s) {
        Look out;
        const auto* record = s.connection(start.conn);
        const auto* subscription = record ? record->subs.subscription(command.sub) : nullptr;
        if (!subscription) return out;
        out.found = true;
        out.server_id = subscription->server_id;
        // Copies the server's ids out of the records, so the call below does not depend on the
        // shared state.
        for (const auto handle : command.items)
            if (const auto* item = subscription->item(handle); item && item->server_item_id)
                out.ids.push_back(*item->server_item_id);
        return out;
    });
    if (!look.found) {
        start.shared->put_error(start.conn, unknown_subscription(command.sub));
        co_return;
    }
    const auto live = task.live.find(command.sub);
    // With no ids, no server id or no live entry there is nothing to ask, and the command goes
    // straight to removing the records.
    if (!look.ids.empty() && look.server_id && live != task.live.end()) {
        auto session = co_await conn::wait_for_session(*start.shared, start.session, start.conn);
        if (!session) {
            start.shared->put_error(start.conn, session.error().text, session.error().status);
        } else {
            auto results = co_await live->second.subscription->delete_items(look.ids);
            if (!results) {
                const auto error = stack::stack_failure(results.error());
                start.shared->put_error(start.conn, error.text, error.status);
            } else {
                for (const auto status : *results)
                    if (opc_core::is_bad(status))
                        start.shared->put_error(start.conn,
                                                fmt::format("the server refused to delete an item of {}",
                                                            opc_engine::text(command.sub)),
                                                status);
            }
        }
    }
    // Reached whatever became of the server call; the errors queued above do not keep the records.
    start.shared->write([&](shared::State& s, std::uint64_t version) {
        auto* record = s.connection(start.conn);
        auto* subscription = record ? record->subs.subscription(command.sub) : nullptr;
        if (!subscription) return;
        std::erase_if(subscription->items, [&](const shared::ItemState& item) {
            return std::ranges::find(command.items, item.handle) != command.items.end();
        });
        // Erasing shifts the items behind the gap. If the first of three goes, the second moves
        // from position 1 to 0, and the old index would lead its handle to the wrong item.
        subscription->rebuild_index();
        subscription->stamp = version;
        record->stamp = version;
    });
}

// The record is removed last, and only if no path above has returned early.
asio::awaitable<void> delete_subscription(SubTask& task, DeleteSubscription command) {
    auto& start = task.start;
    // The two layers of optional answer different questions: the outer one is empty when there is
    // no record, the inner one when the record has no server id. A record without a server id is
    // still removed, just without a server call.
    const auto look = start.shared->read([&](const shared::State& s) -> std::optional<std::optional<std::uint32_t>> {
        const auto* record = s.connection(start.conn);
        const auto* subscription = record ? record->subs.subscription(command.sub) : nullptr;
        if (!subscription) return std::nullopt;
        return subscription->server_id;
    });
    if (!look) {
        start.shared->put_error(start.conn, unknown_subscription(command.sub));
        co_return;
    }
    const auto live = task.live.find(command.sub);
    if (*look && live != task.live.end()) {
        auto session = co_await conn::wait_for_session(*start.shared, start.session, start.conn);
        if (!session) {
            // Without a session the server's subscription ends with it; nothing is left to ask.
            start.shared->put_error(start.conn, session.error().text, session.error().status);
            live->second.subscription->forget();
        } else {
            auto status = co_await stack::delete_subscription(*live->second.subscription);
            // A subscription the server still holds keeps its record (and the layer its
            // republish worker), so the user can try again; one it no longer knows is gone.
            if (!status) {
                start.shared->put_error(start.conn, status.error().text, status.error().status);
                co_return;
            }
            // The comparison ignores the low 16 bits of the status, which hold additional flags
            // and not the code itself; a plain comparison would miss an invalid-id answer that has
            // such a bit set.
            if (opc_core::is_bad(*status) && (*status & 0xFFFF0000u) != ua::status::Bad_SubscriptionIdInvalid) {
                start.shared->put_error(
                    start.conn, fmt::format("DeleteSubscriptions refused for {}", opc_engine::text(command.sub)), *status);
                co_return;
            }
        }
    }
    // `live` is still valid after the waits because only this task changes the map, and it handles
    // no other command meanwhile. Erasing ends that, so the iterator must not be used below.
    if (live != task.live.end()) {
        live->second.subscription->forget();
        task.live.erase(live);
    }
    start.shared->write([&](shared::State& s, std::uint64_t version) {
        auto* record = s.connection(start.conn);
        if (!record) return;
        std::erase_if(record->subs.subscriptions, [&](const shared::SubState& r) { return r.sub == command.sub; });
        record->stamp = version;
    });
}

}  // namespace

std::string item_label(const shared::ConnRecord& record, const ItemRequest& request) {
    return request.display_name ? *request.display_name : node_name(record, request.node);
}

std::uint32_t lifetime_for(std::uint32_t lifetime_count, std::uint32_t keep_alive_count) {
    // Computed in 64 bits and then capped, as tripling can exceed 32 bits: a keep-alive count of
    // 2,000,000,000 would need 6,000,000,000 and is cut to 4,294,967,295. With ordinary values, 50
    // gives 150, which replaces a lifetime of 100 but not one of 200.
    const std::uint64_t three = std::min<std::uint64_t>(std::uint64_t{keep_alive_count} * 3,
                                                        std::numeric_limits<std::uint32_t>::max());
    return std::max<std::uint32_t>(lifetime_count, static_cast<std::uint32_t>(three));
}

// Tries the command types in turn and awaits the matching method to its end, so a caller that
// awaits this gets the one-at-a-time order. A command of another type is reported as an error, and
// the task goes on.
asio::awaitable<void> handle(SubTask& task, Command command) {
    if (auto* c = std::get_if<CreateSubscription>(&command)) co_await create_subscription(task, std::move(*c));
    else if (auto* c = std::get_if<AddItems>(&command)) co_await add_items(task, std::move(*c));
    else if (auto* c = std::get_if<RemoveItems>(&command)) co_await remove_items(task, std::move(*c));
    else if (auto* c = std::get_if<ModifyItems>(&command)) co_await modify_items(task, std::move(*c));
    else if (auto* c = std::get_if<ModifySubscription>(&command)) co_await modify_subscription(task, *c);
    else if (auto* c = std::get_if<SetPublishing>(&command)) co_await set_publishing(task, c->sub, c->enabled);
    else if (auto* c = std::get_if<DeleteSubscription>(&command)) co_await delete_subscription(task, std::move(*c));
    else task.start.shared->put_error(task.start.conn, fmt::format("not a subscription command: {}", debug_text(command)));
}

asio::awaitable<void> run(SubTaskStart start) {
    // The task state lives in this coroutine's frame; the `live` map with its shared pointers is
    // released when the loop ends.
    SubTask task{std::move(start), std::nullopt, {}};
    for (;;) {
        auto got = co_await hvx_core::async::receive(task.start.commands);
        // Any status other than a value ends the task. `got.value` may be dereferenced only after
        // this check.
        if (got.status != hvx_core::RecvStatus::Value) break;
        co_await handle(task, std::move(*got.value));
    }
    // The layer's records end with the session; the engine's records stay for the window.
}

}  // namespace opc_engine::engine::sub
