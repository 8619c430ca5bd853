// The plug-in's one pending dialog, which the dialog host draws. Opening a dialog drops the one
// that was pending. The dispatcher fills each kind's first state; the host owns it from then on.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/address_space/explorer_rows.hpp>
#include <opc_ui/connection_dialog/dialog_state.hpp>
#include <opc_ui/subscriptions/dialog.hpp>
#include <opc_ui/transfer/dialog.hpp>
#include <opc_ui/trust/export_dialog.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/session_bus.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace opc_ui::dialogs {

// A question with one button; confirming queues `on_confirm`.
struct Confirmation {
    std::string title;
    std::string body;
    std::string button;
    action::UiAction on_confirm;
};

// A new site (`renaming` none) or a new name for one.
struct SiteDialog {
    std::string name;
    std::optional<std::string> renaming;
    bool first_frame = true;  // the host clears it once it has shown the dialog
    std::optional<std::string> error{};  // why the last press was refused
    bool name_focused = false;  // the name field held the keyboard in the last frame (Enter leaves it)
};

// Saved connections to a file, or from one.
using ExportChoice = transfer::ExportRow;
using ImportExportDialog = transfer::TransferDialog;

// An acknowledge or confirm on a live plant, asked before it is sent; the badge shows the server.
struct AlarmConfirmation {
    action::AlarmRequest request;
    std::string connection_name;
    std::string initials;
    std::uint32_t color = 0;  // RGBA, red in the low byte
    std::string typed{};      // the name typed back so far
    bool focus_typed = true;  // until the typed-name field has taken the keyboard once
    bool typed_focused = false;  // the field held the keyboard in the last frame (Enter leaves it)
};

// The go-to-NodeId dialog: the connected servers to pick from and the NodeId text typed so far.
struct GoToDialog {
    std::vector<address_space::ConnectedChoice> choices;
    std::string node;
    std::optional<std::string> error;
    std::size_t selected = 0;
    bool first_frame = true;
    bool node_focused = false;  // the NodeId field held the keyboard in the last frame (Enter leaves it)
};

// The connection dialog and the certificate export dialog keep their own states.
using PendingDialog = std::variant<connection_dialog::NewConn, Confirmation, SiteDialog, ImportExportDialog,
                                   trust::CertExportState, AlarmConfirmation, subscriptions::SubscriptionForm,
                                   subscriptions::AddItemsForm, GoToDialog>;

// Why an imported user-name connection opens on its credentials instead of connecting.
std::string credentials_message(std::string_view connection_name);

// The HOME folder of `env`; none when it is unset or empty.
std::optional<std::filesystem::path> home_folder(const hvx_core::EnvLookup& env);

// `name` in the home folder, or in "." without one: the paths that exports propose.
std::string home_file_path(std::string_view name, const std::optional<std::filesystem::path>& home);

}  // namespace opc_ui::dialogs
