// The trust flow: the dialog on a server certificate that waits for the user's decision, the
// review the user asks for from a connection, and the PKI folder's rows kept current for the
// Certificates section. It owns the open prompt, the certificates offered in this run and the
// folder rows; the rest it works on belongs to the plug-in and is handed in by reference.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/plugin/window_link.hpp>
#include <opc_ui/trust/dialog.hpp>
#include <opc_ui/trust/pki_folder.hpp>
#include <opc_ui/trust/review.hpp>

#include <halvex/plugin_ctx.hpp>

#include <hvx_core/result.hpp>

#include <tessel_ui/context.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::trust {

// What the flow reads and changes of the plug-in's.
struct FlowParts {
    live::LiveLink& live;
    const live::Snapshot& snapshot;
    std::vector<halvex::PluginRequest>& app_requests;
    const job::ThreadStarter& spawn;
    const plugin::Wake& wake;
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

}  // namespace opc_ui::trust
