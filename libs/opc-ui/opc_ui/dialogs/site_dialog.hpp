// The dialog that creates a site or renames one. Unlike the other dialogs it changes the saved
// workspace itself and saves it at once: a refusal (no name, a name taken, a save refused) keeps it
// open with the reason; a success tells the user in a toast.
#pragma once

#include <opc_ui/plugin/pending_dialog.hpp>
#include <opc_ui/store/store.hpp>

#include <halvex/plugin_ctx.hpp>

#include <tessel_ui/context.hpp>

#include <vector>

namespace opc_ui::dialogs {

// One frame; true while it stays open. Enter in the name field counts as the primary button.
bool show_site_prompt(plugin::SiteDialog& dialog, tessel_ui::Context& ctx, store::Store& store,
                      std::vector<halvex::PluginRequest>& toasts);

}  // namespace opc_ui::dialogs
