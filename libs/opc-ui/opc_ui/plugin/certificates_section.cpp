// The OPC UA part of the application's Certificates page: the rows of the current snapshot, and
// what the user asked of them performed within the same frame, as the other pages do.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/views/certificates/certificates_section.hpp>

namespace opc_ui {

void OpcPlugin::certificates_section(halvex::PluginCtx& ctx, tessel_ui::Ui& ui) {
    const live::Snapshot& shown = snapshot_.snapshot;
    for (UiAction& action : views::certificates::certificates_section(ui, shown.certificates, shown.connections))
        queue(std::move(action));
    apply();
    flush_requests(ctx);
}

}  // namespace opc_ui
