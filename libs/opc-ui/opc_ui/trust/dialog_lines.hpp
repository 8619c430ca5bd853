// The lines that follow a connection once the user has trusted its server's certificate: where the
// trust was kept, whether the session opened and with which security, that a test session is being
// closed, or why the connection failed. They are rebuilt from the engine's record every frame, so
// they always show where the connection stands now.
#pragma once

#include <opc_ui/trust/review.hpp>

#include <opc_engine/engine/shared.hpp>

#include <string>
#include <string_view>

namespace opc_ui::trust {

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
