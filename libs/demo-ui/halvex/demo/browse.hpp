// The demo plug-in's rows in the shell's side panel: its items under a connection in the explorer
// (with their menu) and the filtered item list of its Browse panel.
#pragma once

#include <halvex/demo/fixture.hpp>

#include <halvex/plugin_ctx.hpp>
#include <halvex/records.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvex::demo {

// One row of the Browse panel's list.
struct BrowseItem {
    std::string id;
    std::string label;
    std::uint8_t kind = 0;  // 2: a leaf item (a device, a node, a topic) whose double click explains
    Glyph icon;
    std::uint64_t depth = 0;
};

// An item's key within its connection: the tab kind it opens and, when it has one, its target.
std::string item_key(const fixture::ExplorerRow& row);

// The Browse panel's list: the items whose ASCII-lower-cased label contains `lowered` (all of them
// when it is empty), or the tree's no-match line with `typed`, trimmed. A double click on a leaf
// item asks for a toast that says browsing needs the real protocol.
void browse_rows(tessel_ui::Ui& ui, std::span<const BrowseItem> items, std::string_view typed,
                 std::string_view lowered, bool spacing, PluginCtx& ctx);

// The menu of one item row of `connection`: "Open" its tab (`key`) and, on a device,
// "Record this connection".
void item_menu(tessel_ui::Ui& menu, const fixture::ExplorerRow& item, PluginCtx& ctx, const TabKey& key,
               std::string_view connection);

// The tab an explorer row opens.
TabKey row_key(const fixture::DemoConnection& connection, const fixture::ExplorerRow& row);

}  // namespace halvex::demo
