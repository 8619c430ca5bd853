// The trust decision on a server certificate that waits for the user: the prompt opens by itself
// for each (connection, certificate) the user was not asked about in this run, and the user's
// choice is carried out here: the engine told to trust or to reject, a permanent trust remembered
// with the saved connection (or with the test that asked), a refused test session closed, and a
// toast saying what happened. Nothing is trusted without the user's press.
//
// The lines that follow a connection once the user has trusted its server's certificate: where the
// trust was kept, whether the session opened and with which security, that a test session is being
// closed, or why the connection failed. They are rebuilt from the engine's record every frame, so
// they always show where the connection stands now.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/trust/certificate.hpp>
#include <opc_ui/trust/review.hpp>

#include <opc_engine/engine/shared.hpp>

#include <halvex/plugin_ctx.hpp>
#include <tessel_ui/context.hpp>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace opc_ui::trust {

// The (connection, SHA-1 thumbprint) pairs the user has been asked about in this run.
using AskedCertificates = std::set<std::pair<opc_engine::ConnId, std::string>>;

// The prompt on the first certificate in the engine's list of connections that waits for a
// decision and whose pair is not in `asked`; the pair is added. None without an engine.
std::optional<trust::TrustPrompt> next_prompt(const live::LiveLink& live, AskedCertificates& asked);

// What carrying out a choice reaches: the live link (engine, store, tests), the shell's requests
// (toasts) and the frame's actions.
struct DecisionTarget {
    live::LiveLink& live;
    std::vector<halvex::PluginRequest>& requests;
    std::vector<action::UiAction>& actions;
};

// Carries the choice out; true while the dialog stays open (after a trust, to follow the
// connection). A permanent trust is remembered once the engine carried it out (show_trust_dialog).
bool carry_out(trust::TrustPrompt& prompt, const TrustChoice& choice, DecisionTarget target);

// Draws one frame of the dialog as the prompt stands; the user's choice in that frame, `Dismiss`
// for the close button, Escape or a click on the backdrop.
std::optional<TrustChoice> draw_trust_dialog(const trust::TrustPrompt& prompt, tessel_ui::Context& ctx);

// One frame of the open dialog: its outcome lines brought up to date, a permanent trust the engine
// carried out recorded (with the UTC date of today), the dialog drawn and the user's choice carried
// out. True while it stays open.
bool show_trust_dialog(trust::TrustPrompt& prompt, tessel_ui::Context& ctx, DecisionTarget target);

// The common name of a subject text ("CN=plc7, O=Acme" gives "plc7"): the first trimmed piece
// between commas that starts with "CN=", else the whole subject.
std::string common_name(std::string_view subject);

// "pki/trusted/certs/{common name} [{SHA-1 without colons}].der": where a permanent trust keeps
// the certificate.
std::string trusted_file(std::string_view subject, std::string_view sha1);

// Replaces the prompt's lines for its decision and the engine's record of its connection (null
// while there is no engine or no record), and sets `finished` and `credentials_failed` when the
// record says the outcome has reached an end. Nothing changes before a decision.
void follow_outcome(trust::TrustPrompt& prompt, const opc_engine::engine::shared::ConnRecord* record);

}  // namespace opc_ui::trust
