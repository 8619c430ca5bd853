// The trust decision on a server certificate that waits for the user: the prompt opens by itself
// for each (connection, certificate) the user was not asked about in this run, and the user's
// choice is carried out here: the engine told to trust or to reject, a permanent trust remembered
// with the saved connection (or with the test that asked), a refused test session closed, and a
// toast saying what happened. Nothing is trusted without the user's press.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/trust/certificate.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/trust/review.hpp>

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

}  // namespace opc_ui::trust
