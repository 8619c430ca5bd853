// The Scan tab of a connection: a header with its two tools ("Unit IDs" and "Address ranges") and
// the connection's description, then the chosen tool; and what the tab host does with the requests
// the page leaves in its state after the frame.
#pragma once

#include <halvex/plugin_ctx.hpp>

#include <tessel_ui/ui.hpp>

#include <string_view>
#include <vector>

namespace mb_ui::plugin {
struct ViewCtx;
struct ScanViewState;
}  // namespace mb_ui::plugin

namespace mb_ui::scan {

// Draws the page, or the connection's failed-connect banner in its place.
void show_scan(tessel_ui::Ui& ui, plugin::ViewCtx& view, plugin::ScanViewState& state, std::string_view connection);

// Takes the page's one-shot requests: "Open" opens the unit's device tab; "Add as device" adds the
// unit to the saved connection (named "Unit N", with the guessed map), saves it and opens the
// unit's device tab.
void take_requests(plugin::ViewCtx& view, plugin::ScanViewState& state, std::string_view connection,
                   std::vector<halvex::PluginRequest>& requests);

}  // namespace mb_ui::scan
