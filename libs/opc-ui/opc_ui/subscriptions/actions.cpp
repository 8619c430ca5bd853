// The actions on subscriptions and the publishing pause (the subscription dialog, creating,
// re-timing and deleting one, opening its page), then those on its monitored items (reading them
// all once, the add-items dialog, adding items or one node, a new queue size for one item). Alarm
// actions go on to `alarm_action`. A missing connection or subscription row is silent: the page
// that queued the action is out of date, and the next snapshot draws it again. A toast tells an
// item added or a queue size sent only once the command went to the engine, else why not.
#include <opc_ui/subscriptions/flow.hpp>

#include <opc_ui/action/notices.hpp>
#include <opc_ui/server/session.hpp>
#include <opc_ui/simulator/bench_connection.hpp>
#include <opc_ui/subscriptions/dialog.hpp>
#include <opc_ui/views/texts.hpp>

#include <hvx_core/overloaded.hpp>

#include <opc_core/codec/text/number.hpp>
#include <opc_core/nodeid/text.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::subscriptions {

namespace {

namespace icons = tessel_ui::icons;
namespace engine = opc_engine::engine;
using opc_engine::engine::shared::ConnState;

// The interval offered for the bench connection and for a connection without a saved profile.
inline constexpr std::uint32_t default_publishing_ms = 500;

// Null stands for no id, no row and a row that is not connected alike, so a caller can try one
// candidate after another. The pointer is into the snapshot.
const live::ConnSnapshot* connected_row(const live::Snapshot& snapshot, const std::string* id) {
    const live::ConnSnapshot* row = id ? snapshot.connection(*id) : nullptr;
    return row && row->state_tone == live::StateTone::Connected ? row : nullptr;
}

// The named connection when connected, else that of the page shown, else the first connected row.
const live::ConnSnapshot* subscribe_on(const live::Snapshot& snapshot, const state::ViewsState& views,
                                       const std::optional<std::string>& named) {
    // A named connection that is not connected is passed over, not refused: the search goes on to
    // the page shown.
    if (const auto* row = connected_row(snapshot, named ? &*named : nullptr)) return row;
    const state::ViewKey* shown = state::active_key(views);
    if (const auto* row = connected_row(snapshot, shown ? shown->connection() : nullptr)) return row;
    const auto first = std::find_if(snapshot.connections.begin(), snapshot.connections.end(),
                                    [](const live::ConnSnapshot& r) { return r.state_tone == live::StateTone::Connected; });
    return first == snapshot.connections.end() ? nullptr : &*first;
}

// Only a starting value for the new-subscription dialog. The bench connection is answered before
// the profiles are searched.
std::uint32_t publishing_ms_of(const store::Store& store, std::string_view id) {
    if (id == simulator::bench_connection_id) return default_publishing_ms;
    const auto saved = std::find_if(store.profiles.begin(), store.profiles.end(), [&](const store::Profile& p) { return p.id == id; });
    return saved == store.profiles.end() ? default_publishing_ms : saved->advanced.publishing_ms;
}

// The row's name of the subscription, else "Subscription {id}".
std::string subscription_title(const live::Snapshot& snapshot, std::string_view id, opc_engine::SubId sub) {
    const live::ConnSnapshot* row = snapshot.connection(id);
    const items::SubscriptionRow* listed = row ? live::subscription(*row, sub) : nullptr;
    return listed ? listed->name : fmt::format("Subscription {}", sub.value);
}

// OPC UA's AttributeId of Value, the one attribute the read of all items asks for.
constexpr std::uint8_t value_attribute = 13;

// Where a command for one subscription goes: the engine, the connection's session and the live
// entry's record of the subscription; or why it cannot go.
struct Destination {
    // All three are borrowed and set together by `destination`. They hold only while the live link
    // keeps its engine, entry and record where they are, so use them within the same action.
    const engine::EngineHandle* engine = nullptr;
    live::LiveEntry* entry = nullptr;
    const live::CreatedSubscription* record = nullptr;
};

// Checks from the outside in: engine, then connection, then record, and the first one missing
// gives the message. A subscription the snapshot lists is still refused when the live entry holds
// no record of it. `name` is used in the message only.
hvx_core::Result<Destination> destination(live::LiveLink& live, std::string_view id, opc_engine::SubId sub,
                                          std::string_view name) {
    if (!live.engine) return hvx_core::fail("The engine is not running.");
    live::LiveEntry* entry = live.entry(id);
    if (!entry) return hvx_core::fail("That server has no connection.");
    const live::CreatedSubscription* record = subscriptions::created_subscription(*entry, sub);
    if (!record) return hvx_core::fail(fmt::format("{} is gone from this connection.", name));
    return Destination{&*live.engine, entry, record};
}

// Sends and returns; the engine's result is not waited for here. The items need their handles
// before this call.
void add_items(const Destination& to, std::vector<engine::ItemRequest> items) {
    to.engine->send(engine::AddItems{to.entry->conn, to.record->sub, std::move(items)});
}

// Compares parsed node ids, not text, so the spelling the user chose does not matter.
bool has_node(const subscriptions::ListedSubscription& sub, const opc_core::NodeId& node) {
    return std::any_of(sub.items.begin(), sub.items.end(), [&](const subscriptions::ListedItem& i) { return i.node == node; });
}

}  // namespace

// Each action has one branch here. Those not named go whole to `item_action`, which visits the
// same variant again. The action is taken by mutable reference because a branch may move parts out
// of it, so the caller must not read it afterwards.
void Flow::act(action::UiAction& action) {
    const live::Snapshot& snapshot = parts_.snapshot;
    std::visit(
        hvx_core::overloaded{
            [&](action::OpenNewSubscriptionDialog& a) {
                const live::ConnSnapshot* row = subscribe_on(snapshot, parts_.views, a.conn);
                // Null only when no row at all is connected, since `subscribe_on` falls back to
                // the first connected one.
                if (!row) {
                    action::toast(parts_.app_requests, "No session to subscribe on", "Connect to an OPC UA server first.",
                                  icons::plug_zap_2);
                    return;
                }
                // The empty SubId marks a subscription that does not exist yet. The sampling value
                // -1 is the same one the edit dialog gets when there is no record.
                auto form = subscriptions::subscription_form(subscriptions::FormMode::New, opc_engine::SubId{}, row->id,
                                                    row->name.empty() ? row->id : row->name,
                                                    subscriptions::next_subscription_name(subscriptions::subscription_names(*row, parts_.live)),
                                                    publishing_ms_of(parts_.live.store, row->id), -1);
                // The nodes are moved out of the action. Their handles stay empty in the form, as
                // nothing has been asked of the engine yet.
                for (auto& node : a.nodes)
                    form.items.push_back({opc_engine::ItemHandle{}, std::move(node), std::nullopt, -1,
                                          subscriptions::item_queue_size});
                parts_.dialog = std::move(form);
            },
            [&](action::CreateSubscription& a) {
                // Gives nothing back, so `return refuse(...)` tells the reason and ends the branch
                // in one step.
                const auto refuse = [&](std::string why) {
                    action::toast(parts_.app_requests, "Cannot create the subscription", std::move(why), icons::x_circle);
                };
                if (!parts_.live.engine) return refuse("The engine is not running.");
                // The connection may have dropped while the dialog was open, so its state is asked
                // again before anything is created.
                if (!parts_.live.entry(a.conn) || parts_.engine_state(a.conn) != ConnState::Connected)
                    return refuse("That server is not connected.");
                const auto sub = subscriptions::create_subscription(parts_.live, a.conn, a.name, a.nodes, a.publishing_ms, a.sampling_ms);
                // Creation can still give no id after the checks above; it gets the same answer as
                // a lost connection.
                if (!sub) return refuse("That server is not connected.");
                // Comes before the page is opened, so the page does not start from a snapshot
                // older than the subscription. Row pointers taken earlier should not be used past
                // this call; this branch holds none.
                parts_.refresh_snapshot();
                action::toast(parts_.app_requests, fmt::format("{} created", a.name),
                              fmt::format("CreateSubscription · {} requested", views::format_ms(a.publishing_ms)),
                              icons::plus);
                open_page(state::ViewKey::Items{a.conn, *sub});
            },
            [&](action::OpenEditSubscriptionDialog& a) {
                const live::ConnSnapshot* row = snapshot.connection(a.conn);
                // `listed` has a value only when `row` is set, so the test below also covers
                // `row->name` further down.
                const auto listed = row ? subscriptions::listed_subscription(*row, a.sub) : std::nullopt;
                if (!listed) return;
                const live::LiveEntry* entry = parts_.live.entry(a.conn);
                const live::CreatedSubscription* record = entry ? subscriptions::created_subscription(*entry, a.sub) : nullptr;
                // The listed subscription carries no sampling interval; only the live record does,
                // hence the second lookup and the -1 without a record.
                parts_.dialog = subscriptions::subscription_form(subscriptions::FormMode::Edit, a.sub, a.conn, row->name, listed->name,
                                                  listed->requested_ms, record ? record->sampling_ms : -1);
            },
            [&](action::UpdateSubscription& a) {
                // Name and sampling interval are changed in the live record alone. Without an
                // entry or a record they are dropped, yet the publishing interval below is still
                // passed on.
                if (live::LiveEntry* entry = parts_.live.entry(a.conn)) {
                    const auto record = std::find_if(entry->subscriptions.begin(), entry->subscriptions.end(),
                                                     [&](const live::CreatedSubscription& s) { return s.sub == a.sub; });
                    if (record != entry->subscriptions.end()) {
                        record->name = a.name;
                        // Not sent to the engine, so this branch leaves the items already
                        // monitored as they are. The new value is the one `AddNodeToSubscription`
                        // reads for later items.
                        record->sampling_ms = a.sampling_ms;
                        // The explorer, the tab and the menus show the display name before the record's.
                        parts_.live.subscription_names.insert_or_assign({entry->id, a.sub}, a.name);
                        // The engine knows nothing of a rename, so the change is counted here, on
                        // the window's side.
                        ++parts_.live.ui_revision;
                    }
                }
                subscriptions::set_publishing_interval(parts_.live, state_, parts_.notices, a.conn, a.sub, a.publishing_ms);
            },
            [&](action::SetPublishingInterval& a) {
                subscriptions::set_publishing_interval(parts_.live, state_, parts_.notices, a.conn, a.sub, a.publishing_ms);
            },
            [&](action::AskDeleteSubscription& a) {
                // Falls back to the number, such as "Subscription 7", when the row has gone since
                // the menu was opened.
                const std::string name = subscription_title(snapshot, a.conn, a.sub);
                // Nothing is deleted yet: the dialog carries the `DeleteSubscription` action to be
                // run on confirmation.
                parts_.dialog = dialogs::Confirmation{
                    fmt::format("Delete {}?", name),
                    fmt::format("DeleteSubscriptions removes {} and its monitored items from the server. A watch "
                                "list file it was saved to stays.",
                                name),
                    "Delete subscription", action::DeleteSubscription{a.sub, a.conn}};
            },
            [&](action::DeleteSubscription& a) {
                // Copied before the subscription is forgotten, as the toast at the end still needs
                // it.
                const std::string name = subscription_title(snapshot, a.conn, a.sub);
                if (!parts_.live.entry(a.conn) || !parts_.live.engine) return;
                // The order matters: the live record is dropped only once the delete call has
                // succeeded. On failure the record and the page both stay.
                if (!subscriptions::delete_subscription(parts_.live, a.conn, a.sub)) return;
                subscriptions::forget_subscription(parts_.live, a.conn, a.sub);
                ++parts_.live.ui_revision;
                // The page shown may now be past the end; the next frame's view-list upkeep sets it.
                const state::ViewKey page = state::ViewKey::Items{a.conn, a.sub};
                // Erases by value, so it does nothing when the subscription has no page open.
                std::erase(parts_.views.views, page);
                action::toast(parts_.app_requests, fmt::format("{} deleted", name),
                              fmt::format("DeleteSubscriptions · subscription {}", a.sub.value), icons::trash_2);
            },
            [&](action::OpenSubscription& a) {
                // The pane is set while `key` is still whole, since opening the page moves from
                // it. The page then opens on the pane asked for.
                state::ViewKey::Items key{a.conn, a.sub};
                items::set_items_pane(parts_.items, key, a.page);
                open_page(std::move(key));
            },
            [&](action::TogglePublishing&) {
                // Flips the flag and keeps the old value, which picks the toast: true before means
                // it is paused now. This branch sends no command itself; it only sets the shared
                // flag.
                const bool was_live = std::exchange(state_.pause.live, !state_.pause.live);
                if (was_live)
                    action::toast(parts_.app_requests, "Publishing paused",
                                  "SetPublishingMode false · items keep sampling on the server", icons::pause);
                else
                    action::toast(parts_.app_requests, "Publishing resumed", "SetPublishingMode true", icons::play);
            },
            [&](action::AlarmAction& a) { alarm_action(a); },
            [&](auto&) { item_action(action); },
        },
        action);
}

// Opening a page also reveals its connection, as every opening of a page does.
void Flow::open_page(state::ViewKey::Items key) {
    // Goes through the same `OpenView` action as other openings instead of touching the view list
    // here.
    action::UiAction open = action::OpenView{state::ViewKey(std::move(key))};
    parts_.open_view(open);
}

// Second stage of `act`, for the actions on monitored items. The empty last branch is needed
// because `std::visit` must accept every alternative, so an action neither stage knows is dropped
// without a word.
void Flow::item_action(action::UiAction& action) {
    const live::Snapshot& snapshot = parts_.snapshot;
    // Looked up anew for each action and returned by value, so the result outlives a change of the
    // snapshot. No value covers both a missing row and a missing subscription.
    const auto listed = [&](const std::string& id, opc_engine::SubId sub) -> std::optional<subscriptions::ListedSubscription> {
        const live::ConnSnapshot* row = snapshot.connection(id);
        return row ? subscriptions::listed_subscription(*row, sub) : std::nullopt;
    };
    // For `AddItems` and `AddNodeToSubscription`, so a failed add has one title whichever way it
    // was asked for.
    const auto cannot_add = [&](std::string why) {
        action::toast(parts_.app_requests, "Cannot add items", std::move(why), icons::alert_triangle);
    };
    std::visit(
        hvx_core::overloaded{
            [&](action::ReadSubscriptionItems& a) {
                const auto sub = listed(a.conn, a.sub);
                if (!sub) return;
                if (sub->items.empty()) {
                    parts_.notices.push_back(live::toast("Nothing to read", "The subscription has no items.", icons::info));
                    return;
                }
                // One read per subscription at a time: asking again while one is pending is
                // ignored. The same SubId on another connection does not count, so both parts are
                // compared.
                const auto& pending = state_.pending_reads;
                if (std::any_of(pending.begin(), pending.end(),
                                [&](const subscriptions::PendingRead& r) { return r.connection == a.conn && r.sub == a.sub; }))
                    return;
                const auto session = server::session_for(parts_.live, a.conn);
                if (!session) {
                    parts_.notices.push_back(live::toast("Cannot read", session.error(), icons::alert_triangle));
                    return;
                }
                // Filled in step so that position i in both lists is the same item. The engine
                // gets only the nodes, and the handles stay with the pending read to match the
                // values to their items; filtering one list alone would break that.
                std::vector<opc_core::NodeId> nodes;
                std::vector<opc_engine::ItemHandle> handles;
                for (const auto& item : sub->items) {
                    nodes.push_back(item.node);
                    handles.push_back(item.handle);
                }
                const opc_engine::RequestId request = session->engine->read(session->conn, std::move(nodes), {value_attribute});
                // Recorded only after the read was sent, as the request id comes from that call.
                // The steady time tells how long the read has been pending, whatever is done to
                // the wall clock.
                state_.pending_reads.push_back({a.conn, std::move(handles), parts_.live.clock.steady(), request, a.sub});
            },
            [&](action::OpenAddItemsDialog& a) { open_add_items_dialog(a.conn, a.sub, std::nullopt); },
            [&](action::OpenAddItemsDialogForNode& a) { open_add_items_dialog(a.conn, a.sub, a.node); },
            [&](action::AddItems& a) {
                const auto sub = listed(a.conn, a.sub);
                if (!sub) return;
                // Not const, so that an empty node list can turn a good destination into a failure
                // with its own message. A missing destination is reported first.
                auto to = destination(parts_.live, a.conn, a.sub, sub->name);
                if (to && a.nodes.empty()) to = hvx_core::fail(std::string("There are no nodes to add."));
                if (!to) {
                    // Counted only when engine and connection exist, that is when the record is
                    // gone or the node list is empty. Without an engine or an entry the toast is
                    // all that happens.
                    if (parts_.live.engine && parts_.live.entry(a.conn)) ++parts_.live.ui_revision;
                    return cannot_add(to.error());
                }
                std::vector<engine::ItemRequest> items;
                items.reserve(a.nodes.size());
                // Each item takes a fresh handle from the engine, so the same node can be told
                // apart in two subscriptions. The unset field is where `AddNodeToSubscription`
                // puts its label.
                for (const auto& node : a.nodes)
                    items.push_back({parts_.live.engine->next_item_handle(), node, std::nullopt, a.sampling_ms, a.queue_size});
                add_items(*to, std::move(items));
                ++parts_.live.ui_revision;
                // Counted from the action, because `items` has been moved away by now. One node
                // reads "1 item added", three read "3 items added".
                const std::size_t n = a.nodes.size();
                action::toast(parts_.app_requests, fmt::format("{} {} added to {}", n, n == 1 ? "item" : "items", sub->name),
                              fmt::format("CreateMonitoredItems · sampling {} ms · queue {}",
                                          opc_core::codec::text::format_float(a.sampling_ms), a.queue_size),
                              icons::plus);
            },
            [&](action::AddNodeToSubscription& a) {
                // Text that does not parse as a node id ends the action silently.
                const auto node = opc_core::nodeid::text::parse_node_id(a.node);
                if (!node) return;
                const auto sub = listed(a.conn, a.sub);
                if (!sub) return;
                // Refused here because this path has no form in front of it; for the dialog,
                // `add_items_request` leaves out the nodes already there.
                if (has_node(*sub, *node)) {
                    action::toast(parts_.app_requests, fmt::format("{} is already in {}", a.label, sub->name), a.node,
                                  icons::info);
                    return;
                }
                const auto to = destination(parts_.live, a.conn, a.sub, sub->name);
                // Ahead of the failure return, so a refused add is counted too as long as the
                // engine exists.
                if (parts_.live.engine) ++parts_.live.ui_revision;
                if (!to) return cannot_add(to.error());
                // With no dialog to ask, the sampling interval comes from the subscription's
                // record and the queue size is the default one.
                add_items(*to, {{parts_.live.engine->next_item_handle(), *node, a.label, to->record->sampling_ms,
                                 subscriptions::item_queue_size}});
                action::toast(parts_.app_requests, fmt::format("{} added to {}", a.label, sub->name), a.node, icons::plus);
            },
            [&](action::ModifyItemQueueSize& a) {
                // Skips the snapshot, so a missing row does not stop it and the messages use the
                // number instead of the name. Unlike the other item actions, a subscription that
                // is gone gets a toast here.
                const auto to = destination(parts_.live, a.conn, a.sub, fmt::format("Subscription {}", a.sub.value));
                if (!to) {
                    action::toast(parts_.app_requests, fmt::format("Queue size {} not sent", a.queue_size), to.error(),
                                  icons::alert_triangle);
                    return;
                }
                // Only the queue size carries a value; the field between it and the item is left
                // unset.
                to->engine->modify_items(to->entry->conn, a.sub, {{a.item, std::nullopt, a.queue_size}});
                action::toast(parts_.app_requests, fmt::format("Queue size {} sent", a.queue_size),
                              fmt::format("ModifyMonitoredItems · item {} of subscription {}", a.item.value, a.sub.value),
                              icons::activity);
            },
            [](auto&) {},
        },
        action);
}

// Without a form the dialog now open, if there is one, stays as it is. With one, it is replaced.
void Flow::open_add_items_dialog(std::string_view id, opc_engine::SubId sub, std::optional<std::string_view> node) {
    if (auto form = subscriptions::add_items_form(parts_.snapshot, parts_.live, id, sub, node)) parts_.dialog = std::move(*form);
}

}  // namespace opc_ui::subscriptions
