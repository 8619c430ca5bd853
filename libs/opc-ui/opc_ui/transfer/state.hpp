// The state of the connections import/export dialog: what the user chose (mode, path, the rows to
// export or import, each conflict's choice), the one background job and file chooser in flight,
// and the last problem shown. The host owns it while the dialog is open; dropping it drops the
// receivers, so a job that ends later sends into nothing.
#pragma once

#include <opc_ui/transfer/export_file.hpp>
#include <opc_ui/dialogs/file_dialogs.hpp>
#include <opc_ui/store/profile.hpp>

#include <hvx_core/channel.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace opc_ui::transfer {

enum class TransferMode : std::uint8_t { Export = 0, Import = 1 };
enum class TransferAction : std::uint8_t { Export = 0, ReadFile = 1, Import = 2 };
enum class ConflictChoice : std::uint8_t { Rename = 0, Replace = 1 };

struct ExportRow {
    std::string id;
    std::string name;
    bool chosen = true;
};

struct PreviewRow {
    store::Profile profile;
    bool selected = true;
    bool conflict = false;  // a saved profile had this id when the file was read
    ConflictChoice choice = ConflictChoice::Rename;
    // Replacing would point the saved id at another server or login: its saved password is
    // dropped then, so that it is never sent where the user did not type it.
    bool replace_drops_password = false;
};

using Choices = std::map<std::string, ConflictChoice>;

namespace job {
struct Exporting {
    hvx_core::Receiver<transfer::WriteOutcome> rx;
};
struct Reading {
    hvx_core::Receiver<transfer::ConnectionsRead> rx;
};
// The secret worker looks up whether the replaced ids hold a password; the apply reads the cache.
struct CheckingPasswords {
    hvx_core::Receiver<bool> rx;
    std::vector<store::Profile> profiles;
    Choices choices;
};
}  // namespace job
using TransferJob = std::variant<job::Exporting, job::Reading, job::CheckingPasswords>;

struct PendingChooser {
    dialogs::file::DialogHandle handle;
    TransferMode mode = TransferMode::Export;
};

struct TransferDialog {
    std::vector<ExportRow> connections;  // the saved connections, in store order
    std::string path;
    TransferMode mode = TransferMode::Export;
    std::vector<PreviewRow> preview;
    std::optional<std::string> status;
    std::optional<TransferJob> job;
    std::optional<PendingChooser> chooser;
    std::optional<TransferAction> pending_action;
    // The trimmed path whose file may be written over: the Save chooser asked, or the user pressed
    // Export again after being told a file is there. Any other path asks again.
    std::optional<std::string> replace_path;
};

}  // namespace opc_ui::transfer
