// The actions on a subscription's monitored items: read them all once, the add-items dialog,
// adding items or one node, and a new queue size for one item. A toast says an item was added or a
// queue size sent only once the command went to the engine; otherwise it says why not.
#include <opc_ui/subscriptions/flow.hpp>

#include <opc_ui/action/notices.hpp>
#include <opc_ui/server/session.hpp>
#include <opc_ui/subscriptions/dialog.hpp>
#include <opc_ui/subscriptions/ops.hpp>

#include <opc_core/codec/text/number.hpp>
#include <opc_core/nodeid/text.hpp>

#include <tessel_ui/icons.hpp>

#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::subscriptions {

namespace {

namespace icons = tessel_ui::icons;
namespace engine = opc_engine::engine;

// The Value attribute's id in OPC UA; a read of the items asks for this attribute alone.
constexpr std::uint8_t value_attribute = 13;

// Where a command for one subscription goes: the engine, the connection's session and the live
// entry's record of the subscription; or why it cannot go.
struct Destination {
    // The pointers lead into the live link and its entry, so a Destination is for use within the
    // action that made it and must not be stored. A successful result has all three set.
    const engine::EngineHandle* engine = nullptr;
    live::LiveEntry* entry = nullptr;
    const live::CreatedSubscription* record = nullptr;
};

// Checks from the outside in: engine, then connection, then subscription, so the message names the
// first thing that is absent. `name` only serves that last message.
hvx_core::Result<Destination> destination(live::LiveLink& live, std::string_view id, opc_engine::SubId sub,
                                          std::string_view name) {
    if (!live.engine) return hvx_core::fail("The engine is not running.");
    live::LiveEntry* entry = live.entry(id);
    if (!entry) return hvx_core::fail("That server has no connection.");
    const live::CreatedSubscription* record = subscriptions::created_subscription(*entry, sub);
    if (!record) return hvx_core::fail(fmt::format("{} is gone from this connection.", name));
    return Destination{&*live.engine, entry, record};
}

// Both callers pass a Destination that has been checked, so the pointers are not tested here. The
// command takes over the items.
void add_items(const Destination& to, std::vector<engine::ItemRequest> items) {
    to.engine->send(engine::AddItems{to.entry->conn, to.record->sub, std::move(items)});
}

bool has_node(const subscriptions::ListedSubscription& sub, const opc_core::NodeId& node) {
    return std::any_of(sub.items.begin(), sub.items.end(), [&](const subscriptions::ListedItem& i) { return i.node == node; });
}

}  // namespace

// Dispatches on the action's type; types without a handler here fall to the last, generic one and
// do nothing. Reads report through the flow's notices, while adding items and queue sizes report
// through the plug-in's requests.
void Flow::item_action(action::UiAction& action) {
    const live::Snapshot& snapshot = parts_.snapshot.snapshot;
    // Nothing comes back when either the connection's row or the subscription in it is absent; the
    // handlers that use this then return without a toast.
    const auto listed = [&](const std::string& id, opc_engine::SubId sub) -> std::optional<subscriptions::ListedSubscription> {
        const live::ConnSnapshot* row = snapshot.connection(id);
        return row ? subscriptions::listed_subscription(*row, sub) : std::nullopt;
    };
    const auto cannot_add = [&](std::string why) {
        action::toast(parts_.app_requests, "Cannot add items", std::move(why), icons::alert_triangle);
    };
    std::visit(
        hvx_core::overloaded{
            [&](action::ReadSubscriptionItems& a) {
                const auto sub = listed(a.conn, a.sub);
                if (!sub) return;
                if (sub->items.empty()) {
                    parts_.notices.push_back({"Nothing to read", "The subscription has no items.", std::string(icons::info)});
                    return;
                }
                // One read at a time per subscription: a repeated request is ignored until the
                // frame step has settled the first and removed it from this list.
                const auto& pending = state_.pending_reads;
                if (std::any_of(pending.begin(), pending.end(),
                                [&](const subscriptions::PendingRead& r) { return r.connection == a.conn && r.sub == a.sub; }))
                    return;
                const auto session = server::session_for(parts_.live, a.conn);
                if (!session) {
                    parts_.notices.push_back({"Cannot read", session.error(), std::string(icons::alert_triangle)});
                    return;
                }
                // The two lists must keep the same order, since the answer's values are matched to
                // the handles by index: value 0 belongs to handles[0].
                std::vector<opc_core::NodeId> nodes;
                std::vector<opc_engine::ItemHandle> handles;
                for (const auto& item : sub->items) {
                    nodes.push_back(item.node);
                    handles.push_back(item.handle);
                }
                const opc_engine::RequestId request = session->engine->read(session->conn, std::move(nodes), {value_attribute});
                // Keeps what the frame step needs later: the request id to find the answer, the
                // handles to label its rows, and the sending time for the duration in the toast.
                state_.pending_reads.push_back({a.conn, std::move(handles), parts_.live.clock.steady(), request, a.sub});
            },
            [&](action::OpenAddItemsDialog& a) { open_add_items_dialog(a.conn, a.sub, std::nullopt); },
            [&](action::OpenAddItemsDialogForNode& a) { open_add_items_dialog(a.conn, a.sub, a.node); },
            [&](action::AddItems& a) {
                const auto sub = listed(a.conn, a.sub);
                if (!sub) return;
                // Not const, because the next check may replace a good destination with a failure.
                // A destination that already failed keeps its own message, even when the node list
                // is empty too.
                auto to = destination(parts_.live, a.conn, a.sub, sub->name);
                if (to && a.nodes.empty()) to = hvx_core::fail(std::string("There are no nodes to add."));
                if (!to) {
                    // With the engine and connection present, the failure is a subscription record
                    // that is gone or an empty node list; the revision then moves although nothing
                    // was sent.
                    if (parts_.live.engine && parts_.live.entry(a.conn)) ++parts_.live.ui_revision;
                    return cannot_add(to.error());
                }
                std::vector<engine::ItemRequest> items;
                items.reserve(a.nodes.size());
                // Each node gets its own new client handle, while all share the action's sampling
                // interval and queue size.
                for (const auto& node : a.nodes)
                    items.push_back({parts_.live.engine->next_item_handle(), node, std::nullopt, a.sampling_ms, a.queue_size});
                add_items(*to, std::move(items));
                ++parts_.live.ui_revision;
                // Counted from the action's nodes, as `items` has been moved into the command.
                const std::size_t n = a.nodes.size();
                action::toast(parts_.app_requests, fmt::format("{} {} added to {}", n, n == 1 ? "item" : "items", sub->name),
                              fmt::format("CreateMonitoredItems · sampling {} ms · queue {}",
                                          opc_core::codec::text::format_float(a.sampling_ms), a.queue_size),
                              icons::plus);
            },
            [&](action::AddNodeToSubscription& a) {
                // A text that does not parse as a node id ends the action without a toast.
                const auto node = opc_core::nodeid::text::parse_node_id(a.node);
                if (!node) return;
                const auto sub = listed(a.conn, a.sub);
                if (!sub) return;
                // Compared with the snapshot's row before the engine is looked at, so a node
                // already listed is reported even with no engine running.
                if (has_node(*sub, *node)) {
                    action::toast(parts_.app_requests, fmt::format("{} is already in {}", a.label, sub->name), a.node,
                                  icons::info);
                    return;
                }
                const auto to = destination(parts_.live, a.conn, a.sub, sub->name);
                // Moves the revision whenever an engine is present, before the check below, so
                // also when the add is then refused.
                if (parts_.live.engine) ++parts_.live.ui_revision;
                if (!to) return cannot_add(to.error());
                // The user picks no settings on this path: sampling comes from the live entry's
                // record of the subscription and the queue size is the fixed item_queue_size, 2.
                // The label goes along with the item.
                add_items(*to, {{parts_.live.engine->next_item_handle(), *node, a.label, to->record->sampling_ms,
                                 subscriptions::item_queue_size}});
                action::toast(parts_.app_requests, fmt::format("{} added to {}", a.label, sub->name), a.node, icons::plus);
            },
            [&](action::ModifyItemQueueSize& a) {
                // The snapshot is not consulted here, so the name is made from the id: for
                // subscription 7 a failure reads "Subscription 7 is gone from this connection."
                const auto to = destination(parts_.live, a.conn, a.sub, fmt::format("Subscription {}", a.sub.value));
                if (!to) {
                    action::toast(parts_.app_requests, fmt::format("Queue size {} not sent", a.queue_size), to.error(),
                                  icons::alert_triangle);
                    return;
                }
                to->engine->modify_items(to->entry->conn, a.sub, {{a.item, std::nullopt, a.queue_size}});
                // Says "sent" because the command has only been handed to the engine; the server's
                // answer is not awaited here.
                action::toast(parts_.app_requests, fmt::format("Queue size {} sent", a.queue_size),
                              fmt::format("ModifyMonitoredItems · item {} of subscription {}", a.item.value, a.sub.value),
                              icons::activity);
            },
            [](auto&) {},
        },
        action);
}

void Flow::open_add_items_dialog(std::string_view id, opc_engine::SubId sub, std::optional<std::string_view> node) {
    // Without a form, the pending dialog stays as it was; with one, it replaces whatever was
    // pending.
    if (auto form = subscriptions::add_items_form(parts_.snapshot.snapshot, parts_.live, id, sub, node)) parts_.dialog = std::move(*form);
}

}  // namespace opc_ui::subscriptions
