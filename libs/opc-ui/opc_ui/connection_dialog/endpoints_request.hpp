// The connection dialog's steps around a Get endpoints request, run on the window's thread: asking
// the engine for the endpoints of the typed address, deciding whether a save or a test must wait
// for them, explaining a refused security choice and taking the offered endpoint.
#pragma once

#include <opc_ui/connection_dialog/dialog_state.hpp>
#include <opc_ui/live/live_link.hpp>

namespace opc_ui::connection_dialog {

// Checks the address alone (its problem shown in the Endpoint section, nothing sent), then asks
// the engine and remembers what to take up when the answer comes. Without an engine the status
// says so and nothing waits.
void get_endpoints(NewConn& dialog, live::LiveLink& live, Resume resume);

// Run first by Save, Save and connect and Test: true when the step must wait for endpoints (a
// request is pending or was just sent, and `then` is taken up when it answers), false when it may
// go on now.
bool endpoints_first(NewConn& dialog, live::LiveLink& live, Resume then);

// The status and the advice shown when the server refused the form's security choice.
void explain_refused_security(NewConn& dialog);

// The advice's button: with a current answer, the offered row goes into the form; otherwise the
// endpoints are asked for first and the row is taken when they come.
void pick_offered_endpoint(NewConn& dialog, live::LiveLink& live);

}  // namespace opc_ui::connection_dialog
