// The actions on subscriptions, their monitored items and the publishing pause.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <hvx_core/overloaded.hpp>

namespace opc_ui {

void OpcPlugin::subscription_action(UiAction& action) {
    std::visit(hvx_core::overloaded{
                   [&](action::AlarmAction& a) { alarm_action(a); },
                   [](auto&) {},
               },
               action);
}

}  // namespace opc_ui
