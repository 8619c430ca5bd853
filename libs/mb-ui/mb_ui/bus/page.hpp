// The Bus tab of a connection: how the engine shares the connection among its units. On a shared
// serial line a top panel (figures, cards, adapter latency, timeline), then the unit grid with the
// selected unit's inspector beside it.
#pragma once

#include <halvex/plugin_ctx.hpp>

#include <tessel_ui/ui.hpp>

#include <string_view>
#include <vector>

namespace mb_ui::plugin {
struct ViewCtx;
struct BusViewState;
}  // namespace mb_ui::plugin

namespace mb_ui::bus {

// Draws the page for `connection`; a request to open a unit's device view goes to `requests`.
void show(tessel_ui::Ui& ui, plugin::ViewCtx& view, plugin::BusViewState& state, std::string_view connection,
          std::vector<halvex::PluginRequest>& requests);

}  // namespace mb_ui::bus
