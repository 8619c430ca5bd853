// The two form dialogs the host draws that belong to no page of their own.
//
// The go-to-NodeId dialog: a NodeId typed as text and, with two or more connected servers, the
// server to read it on. Opening it queues the node's page on that server; a text that is no NodeId,
// or does not resolve on the server chosen, keeps the dialog open with the reason. Its server
// chooser is a field showing the chosen server's name that opens, over itself, the list of every
// connected server, the chosen row over the field.
//
// The dialog that creates a site or renames one. Unlike the other dialogs it changes the saved
// workspace itself and saves it at once: a refusal (no name, a name taken, a save refused) keeps it
// open with the reason; a success tells the user in a toast. A new site is appended to the list, or
// every use of a site's name is replaced by the new one, saved at once. The names are compared
// ignoring ASCII case, so that "Line 2" and "LINE 2" can never both exist.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/dialogs/pending_dialog.hpp>
#include <opc_ui/store/store.hpp>

#include <halvex/plugin_ctx.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::dialogs {

// The node page the dialog asks for: the chosen server and the typed NodeId in namespace-index
// form; or why not (no server connected, the entry's own sentence).
std::expected<action::OpenView, std::string> go_to_view(const dialogs::GoToDialog& dialog);

// The go-to dialog's frame; true while it stays open. Enter in the NodeId field counts as "Open node".
bool show_go_to_node(dialogs::GoToDialog& dialog, tessel_ui::Context& ctx, std::vector<action::UiAction>& actions);

// The site dialog's frame; true while it stays open. Enter in the name field counts as the primary button.
bool show_site_prompt(dialogs::SiteDialog& dialog, tessel_ui::Context& ctx, store::Store& store,
                      std::vector<halvex::PluginRequest>& toasts);

// Creates the site `typed` (trimmed) when `renaming` is none, else renames `renaming` to it, and
// saves. The trimmed name, or the sentence why not: an empty name, a name another site has, or a
// save refused. A refused save puts the store back as it was, so that trying again is the same
// request and not a clash with the name just added.
std::expected<std::string, std::string> save_site_name(store::Store& store, const std::optional<std::string>& renaming,
                                                       std::string_view typed);

}  // namespace opc_ui::dialogs

namespace opc_ui::dialogs::ui {

// True when the user picked a row this frame (`selected` then holds it, possibly the same index).
// A `selected` past the labels shows an empty field and marks no row.
bool server_chooser(tessel_ui::Ui& ui, std::span<const std::string> labels, std::size_t& selected);

}  // namespace opc_ui::dialogs::ui
