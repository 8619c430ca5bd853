// The trust flow: the dialog on a server certificate that waits for the user's decision, the
// review the user asks for from a connection, and the PKI folder's rows kept current for the
// Certificates section. It owns the open prompt, the certificates offered in this run and the
// folder rows; the rest it works on belongs to the plug-in and is handed in by reference.
//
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
//
// The OPC UA part of the application's Certificates page: our own certificate, the server
// certificates waiting for review, the trusted servers and the trusted issuers, one 44 px row each
// under a header per group. A row leads to what can be done with it; the view only queues that.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/dialogs/window_link.hpp>
#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/trust/certificate.hpp>
#include <opc_ui/trust/pki_folder.hpp>
#include <opc_ui/trust/review.hpp>

#include <halvex/plugin_ctx.hpp>

#include <hvx_core/result.hpp>

#include <opc_engine/engine/shared.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/ui.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace opc_ui::trust {

// The (connection, SHA-1 thumbprint) pairs the user has been asked about in this run.
using AskedCertificates = std::set<std::pair<opc_engine::ConnId, std::string>>;

// The prompt on the first certificate in the engine's list of connections that waits for a
// decision and whose pair is not in `asked`; the pair is added. None without an engine.
std::optional<trust::TrustPrompt> next_prompt(const live::EngineView& live, AskedCertificates& asked);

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

// What the flow reads and changes of the plug-in's.
struct FlowParts {
    live::LiveLink& live;
    const live::Snapshot& snapshot;
    std::vector<halvex::PluginRequest>& app_requests;
    const job::ThreadStarter& spawn;
    const dialogs::Wake& wake;
    // Connects a saved connection again (the plug-in's connect); the error is the text to show.
    std::function<hvx_core::Status(std::string_view id)> connect;
};

class Flow {
public:
    explicit Flow(FlowParts parts) : parts_(std::move(parts)) {}
    Flow(const Flow&) = delete;
    Flow& operator=(const Flow&) = delete;

    // The PKI folder whose rows the Certificates section shows; none read without one.
    void set_pki_root(std::filesystem::path root) { rows_.root = std::move(root); }
    // Opens the trust dialog on the certificate the connection waits on, or asks the engine to
    // forget a certificate the user rejected and connects again.
    void review(const std::string& id);
    // Opens the trust dialog on the first server certificate waiting for a decision that the user
    // was not asked about in this run, when none is open.
    void open_waiting();
    // One frame of the open trust dialog, when one is open; what it decided goes to `decided`.
    void show(tessel_ui::Context& ctx, std::vector<action::UiAction>& decided);
    // The frame's turn: the folder rows read again when a connection's trust state moved.
    void rows_step();
    // The Certificates section's rows: our own certificate from the snapshot, then the folders'.
    std::vector<live::CertRow> section_rows() const;

    const std::optional<TrustPrompt>& prompt() const { return prompt_; }
    // The (connection, SHA-1 thumbprint) pairs whose trust dialog was offered.
    const AskedCertificates& offered() const { return offered_; }
    const CertificateRowsState& rows() const { return rows_; }

private:
    FlowParts parts_;
    std::optional<TrustPrompt> prompt_;  // apart from the plug-in's pending dialog
    AskedCertificates offered_;
    CertificateRowsState rows_;  // the PKI folder's rows for the certificates section
};

// The Certificates section.

// One drawn group: its section, header text and the rows of the snapshot that belong to it, in
// the snapshot's order.
struct SectionGroup {
    live::CertSection section = live::CertSection::ApplicationInstance;
    std::string_view header;
    std::vector<const live::CertRow*> rows;
};

// The groups to draw, in the fixed order own certificate, rejected, trusted servers, issuers; a
// group without rows is left out.
std::vector<SectionGroup> section_groups(std::span<const live::CertRow> rows);

// The text at the header's right end: none, "waiting for review" or the number of rows.
std::optional<std::string> header_note(const SectionGroup& group);

// What a click on the row asks for; none for issuers and for rows without a connection.
std::optional<action::UiAction> row_action(const live::CertRow& row);

// Draws the groups with rows touching and returns the actions the user asked for in this frame,
// in the order asked.
std::vector<action::UiAction> certificates_section(tessel_ui::Ui& ui, std::span<const live::CertRow> rows,
                                           std::span<const live::ConnSnapshot> connections);

}  // namespace opc_ui::trust
