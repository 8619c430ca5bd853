// The dialog that creates a site or renames one. Unlike the other dialogs it changes the saved
// workspace itself and saves it at once: a refusal (no name, a name taken, a save refused) keeps it
// open with the reason; a success tells the user in a toast.
//
// What the site dialog changes in the saved workspace: a new site appended to the list, or every
// use of a site's name replaced by the new one, saved at once. The names are compared ignoring
// ASCII case, so that "Line 2" and "LINE 2" can never both exist.
#pragma once

#include <opc_ui/plugin/pending_dialog.hpp>
#include <opc_ui/store/store.hpp>

#include <halvex/plugin_ctx.hpp>
#include <tessel_ui/context.hpp>

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::dialogs {

// One frame; true while it stays open. Enter in the name field counts as the primary button.
bool show_site_prompt(plugin::SiteDialog& dialog, tessel_ui::Context& ctx, store::Store& store,
                      std::vector<halvex::PluginRequest>& toasts);

// Creates the site `typed` (trimmed) when `renaming` is none, else renames `renaming` to it, and
// saves. The trimmed name, or the sentence why not: an empty name, a name another site has, or a
// save refused. A refused save puts the store back as it was, so that trying again is the same
// request and not a clash with the name just added.
std::expected<std::string, std::string> save_site_name(store::Store& store, const std::optional<std::string>& renaming,
                                                       std::string_view typed);

}  // namespace opc_ui::dialogs
