// The "Unit IDs" tool of a connection's scan tab: the form with its estimate and Start/Stop, the
// refused-start and adapter-latency notices, the status block with its progress bar, and the table
// of the units found. It draws from the page's copy of the connection and of its scan section;
// what it asks for leaves as an engine command in the plug-in's queue or a request in the tab's state.
#pragma once

#include <mb_ui/plugin/connection_copy.hpp>

#include <mb_engine/model.hpp>

#include <optional>

#include <tessel_ui/ui.hpp>

namespace mb_ui::plugin {
struct ViewCtx;
struct ScanViewState;
}  // namespace mb_ui::plugin

namespace mb_ui::scan {

void show_units(tessel_ui::Ui& ui, plugin::ViewCtx& view, const plugin::ConnectionCopy& live,
                const std::optional<mb_engine::model::ScanState>& scan, plugin::ScanViewState& state);

}  // namespace mb_ui::scan
