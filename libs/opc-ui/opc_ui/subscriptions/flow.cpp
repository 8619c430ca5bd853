// The subscriptions flow's frame step; its actions are in actions.cpp and item_actions.cpp, and
// the alarm actions in alarms/plugin_actions.cpp.
#include <opc_ui/subscriptions/flow.hpp>

#include <opc_ui/subscriptions/frame_step.hpp>

namespace opc_ui::subscriptions {

void Flow::frame(double now) {
    subscriptions_frame(parts_.live, state_, parts_.views, parts_.items, parts_.notices, now);
}

}  // namespace opc_ui::subscriptions
