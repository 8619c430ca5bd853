// The "Address ranges" tool of a connection's scan page: pick a device and a block size, Probe, and
// see which addresses of each table answer, on the address strip and in a table that compares
// every answering range with the device's register map; "Add to map" writes the missing addresses
// into the map file.
#pragma once

#include <mb_ui/plugin/view_states.hpp>

#include <tessel_ui/ui.hpp>

#include <string>

namespace mb_ui::plugin {
struct ViewCtx;
}

namespace mb_ui::scan::ranges {

// Draws the tool into the rest of the scan page's area for `connection`; a probe starts as an
// engine command, a map file is written into the store, and the outcome is a toast, all through the
// view context's sink. Draws nothing while the engine does not know the
// connection.
void show_probe(tessel_ui::Ui& ui, plugin::ViewCtx& view, plugin::ProbeViewState& state, const std::string& connection);

}  // namespace mb_ui::scan::ranges
