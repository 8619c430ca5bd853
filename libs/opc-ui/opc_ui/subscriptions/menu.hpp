// The menu of a subscription's explorer row: its pages, the changes a live subscription allows,
// the watch list it came from, copying its name and deleting it. Each entry queues one action.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/state/views.hpp>

#include <tessel_ui/ui.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::subscriptions {

struct MenuEntry {
    std::string_view icon;
    std::string label;
    action::UiAction action;
    bool separated = false;  // a separator comes before it
    bool danger = false;
};

// The caption, then the entries in menu order. `watch_path` is the watch-list file the subscription
// was opened from or saved to, if any.
std::string menu_caption(const items::SubscriptionRow& sub);
std::vector<MenuEntry> menu_entries(const live::ConnSnapshot& conn, const items::SubscriptionRow& sub, const state::ViewKey& view,
                                    const std::optional<std::string>& watch_path = std::nullopt);

struct MenuContext {
    const live::ConnSnapshot& conn;
    const items::SubscriptionRow& sub;
    const state::ViewKey& view;
    std::optional<std::string> watch_path;
    std::vector<action::UiAction>& chosen;
};

// Draws `entries` as rows of the open menu, a separator before those that ask for one; a chosen
// entry's action goes to `chosen`.
void show_menu_entries(tessel_ui::Ui& ui, std::vector<MenuEntry> entries, std::vector<action::UiAction>& chosen);

// Draws the menu's rows inside an open popup; a chosen entry's action goes to `chosen`.
void subscription_menu(tessel_ui::Ui& ui, const MenuContext& context);

}  // namespace opc_ui::subscriptions
