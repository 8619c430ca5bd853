// The demo's Browse section: a search box over a fixed tree of the kind (the OPC UA address space,
// or the MQTT topic levels for Modbus and MQTT), a hint on what a right click would do, and the
// rows that match the search.
#pragma once

#include <halvex/demo/browse.hpp>

#include <halvex/plugin_ctx.hpp>

#include <tessel_ui/ui.hpp>

#include <string>
#include <vector>

namespace halvex::demo {

// The fixed tree of a kind, top-down; a row's `kind` is its state (0 closed, 1 open, 2 leaf).
std::vector<BrowseItem> browse_tree(ProtocolKind kind);

// `filter` is the search text the panel keeps and edits for the run.
void show_browse_panel(tessel_ui::Ui& ui, PluginCtx& ctx, ProtocolKind kind, std::string& filter);

}  // namespace halvex::demo
