// The trust dialog's content: the certificate a server sent that this computer does not trust yet,
// with its thumbprint, fields and checks, and the buttons that turn the user's answer into a
// choice. Before a decision it offers "Trust permanently", "Trust for this session" and "Reject";
// afterwards it follows the connection in the host's outcome lines. It keeps no state and acts on
// nothing: the host carries the choice out.
#pragma once

#include <opc_ui/trust/review.hpp>

#include <tessel_ui/ui.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace opc_ui::trust {

struct Trust {
    bool permanent = false;  // else until the program quits
    friend bool operator==(const Trust&, const Trust&) = default;
};
struct Reject {
    friend bool operator==(const Reject&, const Reject&) = default;
};
// Closed without a decision of its own ("Close", "Hide", Escape, the backdrop).
struct Dismiss {
    friend bool operator==(const Dismiss&, const Dismiss&) = default;
};
// Close and open the saved connection's login settings; for a test connection, those of the
// connection dialog that tests (`profile` then empty for a connection not saved yet).
struct FixCredentials {
    std::string profile;
    std::optional<opc_engine::ConnId> test{};
    friend bool operator==(const FixCredentials&, const FixCredentials&) = default;
};
using TrustChoice = std::variant<Trust, Reject, Dismiss, FixCredentials>;

// True when a check failed: the engine refuses such a certificate, so only Reject is offered.
bool any_check_failed(const trust::TrustPrompt& prompt);

// True when the thumbprint trusted before is another certificate's. Letter case does not count.
bool certificate_changed(const trust::TrustPrompt& prompt);

// The warning over a certificate that is not the one trusted before.
std::string changed_warning(const trust::TrustedBefore& before);

// The body of one frame, top to bottom.
void certificate_body(tessel_ui::Ui& ui, const trust::TrustPrompt& prompt);
// The footer's buttons; a click writes its choice into `choice`.
void certificate_footer(tessel_ui::Ui& ui, const trust::TrustPrompt& prompt, std::optional<TrustChoice>& choice);

}  // namespace opc_ui::trust
