// The connection dialog's flow in the plug-in: opening the dialog on a saved connection (its form
// starts from what the secret cache knows of the saved secrets; when it does not know yet, the
// secret worker looks them up and the dialog takes the answer when it comes), the same asked from a
// test connection's trust dialog, and the frame of the open dialog. The dialog's state sits in the
// plug-in's one pending-dialog slot; what the flow works on belongs to the plug-in and is handed in
// by reference.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/connection_dialog/dialog_state.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/plugin/pending_dialog.hpp>
#include <opc_ui/plugin/window_link.hpp>

#include <halvex/plugin_ctx.hpp>

#include <tessel_ui/ui.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::plugin {
class OpcPlugin;
}

namespace opc_ui::connection_dialog {

// The section the connection dialog opens on when it is asked for one.
Section opening_section(action::DialogSection section);

// What the flow reads and changes of the plug-in's.
struct FlowParts {
    live::LiveLink& live;
    std::optional<plugin::PendingDialog>& dialog;  // the plug-in's pending dialog
    std::vector<halvex::PluginRequest>& app_requests;
    const plugin::Wake& wake;
};

class Flow {
public:
    explicit Flow(FlowParts parts) : parts_(parts) {}

    // Opens the dialog on a saved connection at `section`; a toast when the id is not saved.
    void edit(std::string_view id, action::DialogSection section, std::optional<std::string> message);
    // The same asked from a test connection's trust dialog: the open dialog that started the test
    // shows the section instead of a second dialog opening; without it, the tested saved connection
    // opens.
    void edit_tested(const action::EditConnection& asked);

    // One frame of the dialog, drawn from its one state; true while it stays open. When it closes,
    // the test connections it started are forgotten and a protocol picked in its protocol row goes
    // to the application, which opens that protocol's dialog.
    bool show(tessel_ui::Ui& ui, plugin::OpcPlugin& plugin, NewConn& dialog);

private:
    FlowParts parts_;
};

}  // namespace opc_ui::connection_dialog
