// The simulator page of a Modbus tab: starts and stops the bench simulator that serves one saved
// connection, changes the TCP address of a stopped one, shows and drives its registers, switches
// its faults and lists the requests it answered. It reads the engine's state and only queues commands; their effect shows in a later
// frame.
#pragma once

#include <mb_ui/plugin/view_states.hpp>

#include <tessel_ui/ui.hpp>

#include <string>

namespace mb_ui::plugin {
struct ViewCtx;
}

namespace mb_ui::simulator {

void show_simulator(tessel_ui::Ui& ui, plugin::ViewCtx& view, plugin::SimulatorViewState& state, const std::string& connection);

}  // namespace mb_ui::simulator
