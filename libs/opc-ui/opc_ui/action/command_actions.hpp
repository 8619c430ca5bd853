// The application's command ids for the OPC UA side ("connect:plant", "notation:nsu", "site-new"):
// a verb, then after the first ":" its argument, copied as it is. The whole-id commands that need
// the plug-in's state ("sim", "certs", "discover") are the plug-in's own.
#pragma once

#include <opc_ui/action/ui_action.hpp>

#include <optional>
#include <string_view>

namespace opc_ui::action {

// The action a command id queues; none for a verb this side does not know or an argument it refuses.
std::optional<UiAction> command_action(std::string_view command);

}  // namespace opc_ui::action
