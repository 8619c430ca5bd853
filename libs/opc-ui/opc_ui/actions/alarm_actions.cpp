// The actions on alarms: a condition refresh, and an acknowledge or confirm of a condition.
#include <opc_ui/plugin/opc_plugin.hpp>

namespace opc_ui {

void OpcPlugin::alarm_action(action::AlarmAction&) {}

}  // namespace opc_ui
