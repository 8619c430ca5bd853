// The row at the top of an items workspace: the Items, Chart, Publishing and Trace tabs, the
// "Add items" and watch-list buttons and the "More subscription actions" menu. It narrows with the
// window: labelled buttons, then icon buttons, then icon-only tabs with the buttons in the menu.
#pragma once

#include <opc_ui/items/view_state.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace opc_ui::items {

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
