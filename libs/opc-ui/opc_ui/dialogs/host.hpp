// The OPC UA dialog host: `plugin::OpcPlugin::show_dialogs` runs it once per frame after the central page.
// It draws the one pending dialog, queues what that dialog decided, performs the queue in the same
// frame and hands the application the plug-in's requests. A dialog state is taken out of the
// plug-in for its frame and put back only while it stays open, unless an action of that frame
// opened another dialog, which then replaces it: there is never more than one.
//
// The one dialog the host draws itself is the question before a destructive action (deleting a
// connection or a subscription): the title, why it matters and one danger button. Only that button
// queues the stored action; Cancel, the close button, Escape and a click beside the dialog drop it.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/dialogs/pending_dialog.hpp>
#include <opc_ui/store/store.hpp>

#include <halvex/plugin_ctx.hpp>

#include <tessel_ui/context.hpp>

#include <vector>

namespace opc_ui::dialogs {

// One frame of the pending dialog; true while it stays open. Dialogs this host does not draw yet
// stay pending as they are.
bool show_slot_dialog(dialogs::PendingDialog& dialog, tessel_ui::Context& ctx, std::vector<action::UiAction>& actions);

// What a slot dialog may touch besides the actions it queues: the saved workspace, which the site
// dialog changes and saves itself, and the application's requests, where dialogs leave toasts.
struct DialogContext {
    store::Store& store;
    std::vector<halvex::PluginRequest>& toasts;
};
// The same with the dialogs that need that context; the others as above.
bool show_slot_dialog(dialogs::PendingDialog& dialog, tessel_ui::Context& ctx, std::vector<action::UiAction>& actions,
                      DialogContext& context);

// The question's frame; true while it stays open. A confirmation appends a copy of the stored action.
bool show_confirm_prompt(dialogs::Confirmation& prompt, tessel_ui::Context& ctx, std::vector<action::UiAction>& actions);

}  // namespace opc_ui::dialogs
