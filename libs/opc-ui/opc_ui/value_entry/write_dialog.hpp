// The write dialog: what exactly a confirmed write will send (server, node, NodeId, the value now
// and the new one, the encoded Variant, the WriteValue and the read back that follows), the live
// plant's typed name, then the write's progress and outcome until the user closes it. It never
// talks to the engine: a confirmed write goes to Requested, and the operation pass of the next
// frame sends it and writes the outcome lines into the same state.
//
// The live plant's question is shared by every dialog that changes something on one (a write, a
// method call, an acknowledgement): the tinted box that names the connection and the field for
// the name typed back. The name must match the expected one byte for byte once blanks around it
// are trimmed; Enter in the field with a matching name counts as the dialog's button.
#pragma once

#include <opc_ui/dialogs/widgets.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/operations/state.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/ui.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace opc_ui::value_entry {

// The node's display name: the title's, the button's and the name a live plant asks for. Never
// empty: without a display name the node's label, then its NodeId text.
std::string write_node_name(const operations::WriteDialogState& d);

// "AttributeId 13 · IndexRange null · DataValue 0x01 ", the range between double quotes when set.
std::string write_value_text(const std::optional<std::string>& index_range);

// The new value as the Value row shows it: the text as typed for a String (scalar or array), which
// is sent with its blanks, else the typed text without the white space around it.
std::string_view new_value_text(const operations::WriteDialogState& d);

// A write the editor sends at once (no confirmation asked) keeps its state without a dialog.
bool write_dialog_shown(const operations::WriteDialogState& d);

// Requested or Sent: the dialog cannot be closed, only the outcome ends the wait.
bool write_busy(const operations::WriteDialogState& d);

// One frame; true while the dialog stays open. Buttons are
// recorded by their labels ("Write {name}", "Cancel", "Done"); the outcome lines as
// "write-notices", the range warning as "write-warning".
bool show_write_dialog(operations::WriteDialogState& d, const dialogs::ConnectionBadge& badge, tessel_ui::Context& ctx);

// The dialog host's step: draws the operations' write dialog when it is shown, naming the server
// as the snapshot has it, and drops the dialog once it has closed.
void write_dialog_step(operations::OperationState& ops, const live::Snapshot& snapshot, tessel_ui::Context& ctx);

// The live plant's question.

struct TypedNameAnswer {
    bool matches = false;
    bool entered = false;  // Enter left the field this frame while the name matched
};

// One frame of the field over `typed`. While `take_focus` is set the field asks for the keyboard;
// it is cleared once the field holds it. `was_focused` carries whether the field held the keyboard
// last frame, since Enter takes it from the field in the frame it is pressed.
TypedNameAnswer typed_name_field(tessel_ui::Ui& ui, const dialogs::ConnectionBadge& badge, std::string_view expected,
                                 std::string& typed, bool& take_focus, bool& was_focused);

}  // namespace opc_ui::value_entry
