// The question before a destructive action (deleting a connection or a subscription): the title,
// why it matters and one danger button. Only that button queues the stored action; Cancel, the
// close button, Escape and a click beside the dialog drop it.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/plugin/pending_dialog.hpp>

#include <tessel_ui/context.hpp>

#include <vector>

namespace opc_ui::dialogs {

// One frame; true while it stays open. A confirmation appends a copy of the stored action.
bool show_confirm_prompt(plugin::Confirmation& prompt, tessel_ui::Context& ctx, std::vector<action::UiAction>& actions);

}  // namespace opc_ui::dialogs
