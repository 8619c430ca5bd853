// The subscriptions flow: the subscription dialogs, creating, re-timing and deleting a
// subscription, its monitored items, the publishing pause and the alarm actions, and the frame
// step that settles what they sent. It owns the reads and interval changes awaiting answers and
// the pause; the rest it works on belongs to the plug-in and is handed in by reference.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/items/view_state.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/notice.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/plugin/pending_dialog.hpp>
#include <opc_ui/state/views.hpp>
#include <opc_ui/subscriptions/frame_step.hpp>

#include <opc_engine/engine/shared.hpp>
#include <opc_engine/ids.hpp>

#include <halvex/plugin_ctx.hpp>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace opc_ui::subscriptions {

// What the flow reads and changes of the plug-in's.
struct FlowParts {
    live::LiveLink& live;
    live::SnapshotState& snapshot;  // refreshed once a subscription is created
    state::ViewsState& views;
    items::ItemsViews& items;
    std::vector<live::ToastNotice>& notices;
    std::vector<halvex::PluginRequest>& app_requests;
    std::optional<plugin::PendingDialog>& dialog;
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
    std::vector<live::ToastNotice>& notices() { return parts_.notices; }

private:
    // Monitored items (subscriptions/item_actions.cpp).
    void item_action(action::UiAction& action);
    // Refresh, acknowledge and confirm (alarms/plugin_actions.cpp).
    void alarm_action(action::AlarmAction& action);
    void open_page(state::ViewKey::Items key);
    // Makes the add-items dialog of a listed subscription the pending dialog.
    void open_add_items_dialog(std::string_view id, opc_engine::SubId sub, std::optional<std::string_view> node);

    FlowParts parts_;
    SubsState state_;
};

}  // namespace opc_ui::subscriptions
