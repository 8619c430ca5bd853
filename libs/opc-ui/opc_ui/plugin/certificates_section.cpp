// The OPC UA part of the application's Certificates page: our own certificate from the current
// snapshot and the PKI folder's rows from their last read, and what the user asked of them
// performed within the same frame, as the other pages do.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/views/certificates/certificates_section.hpp>

namespace opc_ui {

void OpcPlugin::certificates_section(halvex::PluginCtx& ctx, tessel_ui::Ui& ui) {
    const live::Snapshot& shown = snapshot_.snapshot;
    // Our own certificate comes with the snapshot; the folders' rows from their last read.
    std::vector<live::CertRow> rows = shown.certificates;
    rows.insert(rows.end(), cert_rows_.rows.begin(), cert_rows_.rows.end());
    for (UiAction& action : views::certificates::certificates_section(ui, rows, shown.connections))
        queue(std::move(action));
    apply();
    flush_requests(ctx);
}

}  // namespace opc_ui
