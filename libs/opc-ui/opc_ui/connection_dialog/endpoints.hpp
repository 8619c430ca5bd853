// What the connection dialog makes of a server's endpoints: the rows of an answer, which row it
// recommends, what picking a row puts into the form, the one-line summary of a row, the advice
// shown when a server refused the chosen security, and the check that stops a password from
// travelling readable. Pure: the steps that ask the engine are in endpoints_request.
//
// An endpoint without security (mode None) is never recommended, so the dialog never preselects it:
// such a channel is neither signed nor encrypted and nobody checks whose server answers. When a
// server offers nothing else the user picks it by hand, and the row says it is insecure.
//
// The connection dialog's steps around a Get endpoints request, run on the window's thread: asking
// the engine for the endpoints of the typed address, deciding whether a save or a test must wait
// for them, explaining a refused security choice and taking the offered endpoint.
#pragma once

#include <opc_ui/connection_dialog/dialog_state.hpp>
#include <opc_ui/connection_dialog/form.hpp>
#include <opc_ui/live/live_link.hpp>

#include <opc_engine/engine/shared.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace opc_ui::connection_dialog {

// "None", "Sign", "Sign & Encrypt".
std::string_view mode_display_name(store::SecurityMode mode);

// The stored answer is for the address as it stands: its `fetched_url` equals the trimmed `url`.
bool endpoints_current(const Form& form);

// The answer's rows, in the server's order, with the policy names of the engine's policy numbers.
Endpoints endpoints_from_reply(std::string fetched_url, const opc_engine::engine::shared::EndpointsReply& reply);

// The best row by its policy's rank (Basic256Sha256 and Aes128_Sha256_RsaOaep 6,
// Aes256_Sha256_RsaPss 8; Sign & Encrypt one more), the first among equals. When no row ranks (a
// deprecated or unknown policy), the first Sign & Encrypt row, else the first Sign row. Never a row
// without security; none when the server offers nothing else.
std::optional<std::size_t> recommended_endpoint(std::span<const EndpointRow> rows);

// What the security advice's button takes when the user presses it: the recommendation, else the
// first row, which may be one without security (the user chose it, with the advice saying so).
std::optional<std::size_t> offered_endpoint(std::span<const EndpointRow> rows);

// A row without security: neither signed nor encrypted.
bool insecure_endpoint(const EndpointRow& row);

// Puts row `index` into the form: the row's policy and mode, its address as the advertised one
// when the answer names an advertised host, and a login kind the row accepts. Nothing happens
// without an answer or for an index past its rows.
void select_endpoint(Form& form, std::size_t index);

// "None" for the policy None, else "<policy> · <mode>" ("Basic256Sha256 · Sign & Encrypt").
std::string endpoint_summary(const EndpointRow& row);

// The summary as a list of rows shows it: a row without security says so ("None · insecure").
std::string endpoint_label(const EndpointRow& row);

// The text and button label shown when the server refused the form's security choice.
struct RefusedSecurity {
    std::string text;
    std::string button;
    friend bool operator==(const RefusedSecurity&, const RefusedSecurity&) = default;
};
RefusedSecurity refused_security(const Form& form);

// The message that stops a test or a save-and-connect when a user-name login would send its
// password readable; none otherwise.
std::optional<std::string> plain_password_check(const Form& form);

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
