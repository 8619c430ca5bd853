// The trust dialog's three looks for the views look: a certificate to decide on (a self-signed
// one whose thumbprint changed since the connection last trusted one), a decision that only Reject
// can answer (a failed check), and the outcome lines of a permanent trust whose login was refused.
#pragma once

#include <opc_ui/trust/flow.hpp>
#include <opc_ui/trust/review.hpp>

#include <tessel_ui/context.hpp>

namespace opc_ui_test {

// Fills one trust prompt with fixed data and hands it to the dialog's drawing function, so a look
// has the same content each time it is set up. `reset` builds the state the looks share, then
// changes only what sets the chosen look apart. `draw` reads that prompt and leaves it as it is,
// so `reset` has to come first or the dialog gets a default prompt.
struct TrustLookScene {
    enum class Look { Certificate, Decision, Outcome };
    opc_ui::trust::TrustPrompt prompt;

    void reset(Look look) {
        namespace api = opc_ui::trust;
        // Drops what an earlier look left behind: after Outcome, `finished`, `credentials_failed`
        // and `lines` would otherwise still be set when Certificate is asked for next.
        prompt = {};
        prompt.name = "Line 3 PLC";
        prompt.address = "opc.tcp://plc-line3.plant.lan:4840";
        api::CertSummary& c = prompt.certificate;
        c.subject = "CN=plc-line3, O=Acme Automation, C=DE";
        // Copied once the subject is set, since equal names are what the self-signed flag and the
        // first check describe.
        c.issuer = c.subject;
        c.self_signed = true;
        c.san_uri = "urn:acme:plc-line3:opcua";
        c.dns_names = {"plc-line3", "plc-line3.plant.lan"};
        c.ip_addresses = {"10.20.3.15"};
        c.valid_from = "2025-11-02";
        c.valid_to = "2030-11-01";
        c.key = "RSA 2048";
        c.signature_algorithm = "sha256WithRSAEncryption";
        c.sha1 = "5E:0B:9A:42:C1:7D:33:8F:E2:14:6A:B0:91:C8:27:D5:4F:E6:03:7A";
        c.sha256 = "A1:7C:2E:90:44:DB:16:F3:8A:05:C2:7E:B9:31:64:DF:0C:58:AE:13:72:B6:E4:29:9D:40:F1:87:2A:C5:63:0E";
        prompt.profile = "line3";
        prompt.checks = {
            {"The certificate names itself as its issuer; compare its thumbprint.", "Self-signed", api::CheckStatus::Warning},
            {"From 2025-11-02 to 2030-11-01.", "Valid now", api::CheckStatus::Passed},
            {"plc-line3.plant.lan is among its names.", "Host matches", api::CheckStatus::Passed},
            {"urn:acme:plc-line3:opcua, as the server describes itself.", "ApplicationUri matches", api::CheckStatus::Passed},
            {"RSA 2048 fits Basic256Sha256.", "Key fits the policy", api::CheckStatus::Passed},
            {"Digital signature, key encipherment and the server role.", "Key usage", api::CheckStatus::Passed}};
        if (look == Look::Certificate)
            prompt.trusted_before = api::TrustedBefore{"9F:3D:11:A0:6C:E4:22:B7:58:0D:C3:9A:71:E5:0B:46:8C:2F:D1:93", "2026-02-14"};
        // Index 4 is the fifth row, the key check, so this depends on the order of the list above.
        // A row inserted before it would make the failure replace another check and leave the
        // passed key row standing.
        if (look == Look::Decision)
            prompt.checks[4] = {"RSA 1024 is too short for Basic256Sha256 (2048 at least).", "Key fits the policy",
                                api::CheckStatus::Failed};
        if (look != Look::Outcome) return;
        prompt.decision = api::TrustDecision::Permanent;
        prompt.finished = true;
        prompt.credentials_failed = true;
        // The file name repeats `sha1` without its colons (5E:0B:9A becomes 5E0B9A), so the two
        // have to be changed together.
        prompt.lines = {
            {"Saved to `pki/trusted/certs/plc-line3 [5E0B9A42C17D338FE2146AB091C827D54FE6037A].der`", api::TrustLineState::Done},
            {"ActivateSession → `Bad_UserAccessDenied` `0x801F0000`. The server refused the user name or password. "
             "The certificate is fine now.",
             api::TrustLineState::Failed}};
    }
    void draw(tessel_ui::Context& ctx) const { opc_ui::trust::draw_trust_dialog(prompt, ctx); }
};

}  // namespace opc_ui_test
