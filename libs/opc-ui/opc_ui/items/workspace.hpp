// The items workspace: the page of one subscription of one connection, with its Items, Chart,
// Publishing and Trace tabs, and what it shows instead of a subscription: the wait for
// CreateSubscription, or a subscription without items with the two ways to give it some. It never
// talks to the engine: every request leaves as a queued action.
//
// The row at the top of the workspace: the Items, Chart, Publishing and Trace tabs, the "Add
// items" and watch-list buttons and the "More subscription actions" menu. It narrows with the
// window: labelled buttons, then icon buttons, then icon-only tabs with the buttons in the menu.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/items/view_state.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/operations/state.hpp>
#include <opc_ui/proto/queries.hpp>
#include <opc_ui/state/views.hpp>
#include <opc_ui/trace/tab.hpp>

#include <opc_engine/ids.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace opc_ui::items {

// The watch-list file each subscription was opened from or saved to, by (connection, id).
using WatchLinks = std::map<std::pair<std::string, opc_engine::SubId>, std::string>;

// What the plug-in hands its pages each frame.
struct ItemsPageContext {
    const live::Snapshot* snapshot = nullptr;  // never null
    std::vector<action::UiAction>* queue = nullptr;    // never null
    operations::OperationState* ops = nullptr;        // the write dialog's state; never null
    const WatchLinks* watch_links = nullptr;   // never null
    proto::Notation notation = proto::Notation::Index;
    bool publishing = true;  // the plug-in's publishing flag
    const live::LiveLink* live = nullptr;  // the engine link the Publishing and Trace tabs read; null: none
    opc_ui::trace::TraceStates* traces = nullptr;  // the Trace tab's copies; never null with an engine
};

// Draws the page of `key` in the ui's area, with its state from `store` (made on first sight).
void show(tessel_ui::Ui& ui, const ItemsPageContext& page, const state::ViewKey::Items& key, ItemsViews& store);

// The pane a view shows: its own choice, else the store's default, else Items.
ItemsPane shown_pane(const ItemsView& view, const ItemsViews& store);

// "CreateSubscription is on its way to the server." under the view's title.
void subscription_pending(tessel_ui::Ui& ui, std::string_view title);

// "{name} has no items yet" with the chips "Add items…" and "Open watch list…".
void subscription_without_items(tessel_ui::Ui& ui, const SubscriptionRow& sub, const std::string& conn,
                                std::vector<action::UiAction>& queue);

// --- The row at its top

enum class RowMode : std::uint8_t { Labelled = 0, IconButtons = 1, Compact = 2 };

// The widest layout that fits `available`: the four full tabs (`tabs` wide together) and the two
// labelled buttons, else the full tabs and icon buttons, else the compact form.
RowMode row_mode(float available, float tabs, float add_button, float watch_button);

// What the watch-list button shows: for a subscription opened from a watch list the file's name
// (the whole path when its last component is no plain, valid UTF-8 name), else the offer to save
// it as one.
struct WatchButton {
    std::string_view icon;
    std::string text;
};
WatchButton watch_button(const std::optional<std::string>& watch_path);

struct TabRowInput {
    ItemsPane shown = ItemsPane::Items;
    const std::optional<std::string>* watch_path = nullptr;  // never null
    bool publishing = true;
};

// What the row's clicks asked for this frame.
struct TabRowChoice {
    std::optional<ItemsPane> tab;
    bool add_items = false;
    bool watch = false;     // the watch-list button or its menu entry
    bool toggle_publishing = false;
    bool save_new_watch_list = false;
    bool open_watch_list = false;
    bool copy_endpoint = false;
};

// 38 px high across the ui, with a line under it. Tabs are recorded as "items-tab-0" .. "items-tab-3".
TabRowChoice tab_row(tessel_ui::Ui& ui, const TabRowInput& in);

}  // namespace opc_ui::items
