// The method call dialog: the last step before a method is called on a connection that asks first
// (a live plant, or one that confirms its changes). It shows the server, the object and the method
// by their NodeIds and the inputs with their values and types, asks a live plant for the method's
// name, and hands the confirmed call to the method's call form, closing at once; the operation
// pass sends the call and the call view shows its outputs.
#pragma once

#include <opc_ui/dialogs/widgets.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/operations/state.hpp>

#include <tessel_ui/context.hpp>

#include <string>

namespace opc_ui::call {

// "{name} = {value} " for one input, the type drawn after it.
std::string call_input_text(const operations::CallInputLine& line);

// One frame; true while the dialog stays open. A confirmed call is left in `ops`' form for the
// method. Buttons are recorded by their labels ("Call {method}", "Cancel"), the inputs' value as
// "call-dialog-inputs".
bool show_call_dialog(operations::CallDialogState& d, operations::OperationState& ops, const dialogs::ConnectionBadge& badge,
                      tessel_ui::Context& ctx);

// The dialog host's step: draws the operations' open call dialog, naming the server as the
// snapshot has it, and drops the dialog once it has closed or handed its call on.
void call_dialog_step(operations::OperationState& ops, const live::Snapshot& snapshot, tessel_ui::Context& ctx);

}  // namespace opc_ui::call
