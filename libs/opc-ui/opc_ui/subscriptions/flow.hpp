// The subscriptions flow: the subscription dialogs, creating, re-timing and deleting a
// subscription, its monitored items, the publishing pause and the alarm actions, and the frame
// step that settles what they sent. It owns the reads and interval changes awaiting answers and
// the pause; the rest it works on belongs to the plug-in and is handed in by reference.
//
// The subscription operations on a started connection: create, re-time, delete and forget. They
// send engine commands and return at once; what the engine makes of them shows in later frames.
//
// Also what the subscription actions need to know of one subscription of a connection row: its
// name, its requested publishing interval and its items in the engine's order, as the snapshot's
// row lists them.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/dialogs/pending_dialog.hpp>
#include <opc_ui/items/view_state.hpp>
#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/notice.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/state/views.hpp>
#include <opc_ui/subscriptions/frame_step.hpp>

#include <halvex/plugin_ctx.hpp>

#include <opc_core/node_id.hpp>

#include <opc_engine/engine/shared.hpp>
#include <opc_engine/ids.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::subscriptions {

// What the flow reads and changes of the plug-in's.
struct FlowParts {
    live::LiveLink& live;
    const live::Snapshot& snapshot;
    std::function<void()> refresh_snapshot;  // brings `snapshot` up to date once a subscription is created
    state::ViewsState& views;
    items::ItemsViews& items;
    std::vector<halvex::request::ShowToast>& notices;
    std::vector<halvex::PluginRequest>& app_requests;
    std::optional<dialogs::PendingDialog>& dialog;
    // Opens a page the way every view action does (revealing its connection).
    std::function<void(action::UiAction& open)> open_view;
    // The engine's state of a listed connection; none without an engine or a session record.
    std::function<std::optional<opc_engine::engine::shared::ConnState>(std::string_view id)> engine_state;
};

class Flow {
public:
    explicit Flow(FlowParts parts) : parts_(std::move(parts)) {}
    Flow(const Flow&) = delete;
    Flow& operator=(const Flow&) = delete;

    // A subscription action (subscriptions/actions.cpp); item actions go on to `item_action`,
    // alarm actions to `alarm_action`. A missing connection or subscription row is silent.
    void act(action::UiAction& action);
    // The frame's turn (subscriptions/frame_step.cpp): the pause goes out, answered reads and
    // settled interval changes are told.
    void frame(double now);

    // What the subscription pages and the tests read and change.
    SubsState& state() { return state_; }
    const SubsState& state() const { return state_; }
    bool publishing_live() const { return state_.pause.live; }
    items::ItemsViews& items() { return parts_.items; }
    live::LiveLink& live() { return parts_.live; }
    std::vector<halvex::request::ShowToast>& notices() { return parts_.notices; }

private:
    // Monitored items (subscriptions/actions.cpp).
    void item_action(action::UiAction& action);
    // Refresh, acknowledge and confirm (alarms/plugin_actions.cpp).
    void alarm_action(action::AlarmAction& action);
    void open_page(state::ViewKey::Items key);
    // Makes the add-items dialog of a listed subscription the pending dialog.
    void open_add_items_dialog(std::string_view id, opc_engine::SubId sub, std::optional<std::string_view> node);

    FlowParts parts_;
    SubsState state_;
};

// The operations the actions send.

inline constexpr std::uint32_t item_queue_size = 2;

// Creates a subscription named `name` with one item per node (each with the next client handle of
// the run) on the connection `id`, lists it on the live entry and under its name, and adds its
// definition when it has items. None, and nothing sent, without an engine or a live entry.
std::optional<opc_engine::SubId> create_subscription(live::LiveLink& live, std::string_view id, std::string name,
                                                     const std::vector<opc_core::NodeId>& nodes, double publishing_ms,
                                                     double sampling_ms);

// Asks for a new publishing interval and leaves a pending change that a later frame settles. Tells
// "Cannot change the interval" without an engine or connection; an unknown subscription, or the
// interval it already asks for, sends nothing.
void set_publishing_interval(live::LiveLink& live, SubsState& subs, std::vector<halvex::request::ShowToast>& notices,
                             std::string_view id, opc_engine::SubId sub, std::uint32_t publishing_ms);

// Deletes a subscription the live entry lists: true when it did and the command went out.
bool delete_subscription(live::LiveLink& live, std::string_view id, opc_engine::SubId sub);

// The tables' part of a deletion: the name goes and the subscription's tabs are told to close.
void forget_subscription(live::LiveLink& live, std::string_view id, opc_engine::SubId sub);

// One subscription as the actions see it.

struct ListedItem {
    opc_core::NodeId node;
    opc_engine::ItemHandle handle;
};

struct ListedSubscription {
    std::string name;
    std::uint32_t requested_ms = 0;
    std::vector<ListedItem> items;  // in the engine's item order
};

// None when the row does not list the subscription.
std::optional<ListedSubscription> listed_subscription(const live::ConnSnapshot& row, opc_engine::SubId sub);

// The names of every subscription the row lists, and of those this run created on the connection.
std::vector<std::string> subscription_names(const live::ConnSnapshot& row, const live::EngineView& live);

// "Subscription n" with the smallest n from 1 that is none of `taken`.
std::string next_subscription_name(const std::vector<std::string>& taken);

// The subscription record the live entry keeps of `sub`; null without one.
const live::CreatedSubscription* created_subscription(const live::LiveEntry& entry, opc_engine::SubId sub);

}  // namespace opc_ui::subscriptions
