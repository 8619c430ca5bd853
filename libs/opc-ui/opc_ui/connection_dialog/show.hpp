// The connection dialog's per-frame function, called by the plug-in's dialog host while the dialog
// is open. Each frame it takes in every answer it waits for, draws the modal (the frame and the
// open section), shows the nested certificate export on top, and last carries out the one action
// the user asked for. It never waits: slow steps are started and their answers polled.
//
// Save and Save and connect: the checks, the profile with a trust taken during a test carried over,
// and the secret writes that must succeed before the profile is stored. A save that writes a secret
// waits for the worker's answer (taken by a later frame); one that only removes entries finishes at
// once. Then the last step stores the profile.
#pragma once

#include <opc_ui/connection_dialog/dialog_state.hpp>
#include <opc_ui/connection_dialog/flow.hpp>
#include <opc_ui/live/live_link.hpp>

#include <tessel_ui/ui.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui::connection_dialog {

// True while the dialog stays open; the host drops the state when it returns false.
bool show(tessel_ui::Ui& ui, const FlowParts& parts, NewConn& dialog);

// The one action the user asked for in a frame, carried out after the dialog is drawn: Get
// endpoints, Test connection, Save, Save and connect, Cancel, and the actions on our own
// certificate and on the security advice.
//
// Takes `action` (it is none afterwards) and carries it out; true when the dialog closes.
bool carry_out_action(NewConn& dialog, const FlowParts& parts, std::chrono::steady_clock::time_point now);

// Stops a test or a save-and-connect that would send a password readable: the Identity section
// and the status say why. True when it stopped.
bool stop_plain_password(NewConn& dialog);

// The save asked for (`connect` for Save and connect); true when the dialog closes now.
bool save_action(NewConn& dialog, const FlowParts& parts, bool connect);

// The secret writes and removals a save of the form does, by its login kind; a removal is left
// out when `known_absent` says the entry is not there.
std::vector<SecretOp> save_secret_ops(const Form& form, const std::function<bool(store::SecretKind)>& known_absent);

// The thumbprint the user trusted permanently during the last test, while the form's address is
// still the tested one.
std::optional<std::string> carried_thumbprint(const NewConn& dialog, const live::LiveLink& live);

// The last step of a save, once the profile's secrets are written: store the profile, make a trust
// decision taken during a test permanent (else keep the trust stored with the profile), connect when
// asked, and tell the user. True when the dialog closes; false when the store could not be written
// (`save_error` says why, and the form stays as it is for another try).
bool finish_save(NewConn& state, const FlowParts& parts, SaveRequest request);


}  // namespace opc_ui::connection_dialog
