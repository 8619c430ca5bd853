// The go-to-NodeId dialog: a NodeId typed as text and, with two or more connected servers, the
// server to read it on. Opening it queues the node's page on that server; a text that is no NodeId,
// or does not resolve on the server chosen, keeps the dialog open with the reason.
//
// The go-to dialog's server chooser: a field showing the chosen server's name that opens, over
// itself, the list of every connected server, the chosen row over the field.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/plugin/pending_dialog.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace opc_ui::dialogs {

// The node page the dialog asks for: the chosen server and the typed NodeId in namespace-index
// form; or why not (no server connected, the entry's own sentence).
std::expected<action::OpenView, std::string> go_to_view(const plugin::GoToDialog& dialog);

// One frame; true while it stays open. Enter in the NodeId field counts as "Open node".
bool show_go_to_node(plugin::GoToDialog& dialog, tessel_ui::Context& ctx, std::vector<action::UiAction>& actions);

}  // namespace opc_ui::dialogs

namespace opc_ui::dialogs::ui {

// True when the user picked a row this frame (`selected` then holds it, possibly the same index).
// A `selected` past the labels shows an empty field and marks no row.
bool server_chooser(tessel_ui::Ui& ui, std::span<const std::string> labels, std::size_t& selected);

}  // namespace opc_ui::dialogs::ui
