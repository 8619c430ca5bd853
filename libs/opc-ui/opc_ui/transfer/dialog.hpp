// The "Import / export connections" dialog: saved OPC UA connections to a file, or from one with a
// preview where each connection whose id is saved already is renamed or replaces the saved one.
// Files are read and written on "opc-job" threads; the window only polls their answers. A frame
// first takes the steps that draw nothing (the chooser's answer, the job's result, a mode switch,
// opening the chooser, starting what a button asked for), then draws.
//
// Its state is what the user chose (mode, path, the rows to export or import, each conflict's
// choice), the one background job and file chooser in flight, and the last problem shown. The host
// owns it while the dialog is open; dropping it drops the receivers, so a job that ends later sends
// into nothing.
//
// The import half works without drawing: the preview rows of a file's profiles, the choices the
// user made on them, the password look-up before a replace, and the apply. The apply works on the
// store as one step: when the save is refused the store is put back as it was, and the secrets of
// ids replaced by another server are dropped only once the save went through.
#pragma once

#include <opc_ui/dialogs/file_dialogs.hpp>
#include <opc_ui/job/spawn.hpp>
#include <opc_ui/secrets/secrets.hpp>
#include <opc_ui/store/profile.hpp>
#include <opc_ui/store/store.hpp>
#include <opc_ui/transfer/export_file.hpp>

#include <halvex/plugin_ctx.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/session_bus.hpp>

#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace opc_ui::live {
struct LiveLink;
}
namespace opc_ui::dialogs {
struct DialogTools;
}

namespace opc_ui::transfer {

// The dialog's state.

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

// The import half of the dialog, without drawing.

// What the import works on; `store` none in a fixture run (nothing is saved there).
struct ImportContext {
    store::Store* store = nullptr;
    std::shared_ptr<secrets::SecretService> secrets;
    std::vector<halvex::PluginRequest>& toasts;
    std::function<void()> wake;
};

inline constexpr std::string_view fixture_notice = "This run shows the fixture: nothing is saved.";

// Whether `imported` would reach another server or log in otherwise than `saved`: its url,
// advertised endpoint, security policy or mode, or its login differ.
bool points_elsewhere(const store::Profile& saved, const store::Profile& imported);

// One selected row per profile in file order; conflicts only against a live store.
std::vector<PreviewRow> build_preview(std::vector<store::Profile> profiles, const store::Store* store);

// Every row's choice by id, selected or not; a later row of the same id wins.
Choices choices_of(const std::vector<PreviewRow>& rows);

// The ids whose saved password state the cache must know before the apply: replaced user-name
// connections the cache has not seen. A replace that drops the password needs no look-up.
std::vector<std::string> ids_to_check(const std::vector<store::Profile>& profiles, const Choices& choices,
                                      const store::Store& store, secrets::SecretService& secrets);

// The secret worker's look-up of those ids; answers true once the cache holds them.
secrets::SecretJob password_check_job(hvx_core::OneshotSender<bool> reply, std::vector<std::string> ids,
                                      std::function<void()> wake);

// Applies and saves; true when the store changed and was saved (the dialog then closes).
bool apply_import(TransferDialog& dialog, ImportContext& context, std::vector<store::Profile> profiles,
                  const Choices& choices);

// "Import N": starts the password look-up when one is needed, else applies at once; true when an
// apply happened and succeeded.
bool import_action(TransferDialog& dialog, ImportContext& context);

// The dialog's frame.

// The dialog's steps of one frame that draw nothing: the chooser's answer, the job's result, a
// mode switch, opening the chooser and starting what a button asked for.
struct FrameContext {
    ImportContext import;
    dialogs::file::Host chooser_host;
    const hvx_core::EnvLookup& env;
    opc_ui::job::ThreadStarter start;
    std::string default_path;  // where an export goes unless the user says otherwise
};

inline constexpr std::string_view job_failed = "The background work failed";

// The chooser's answer once it has come; ReadFile when a file was picked to import.
std::optional<TransferAction> take_chooser_answer(TransferDialog& dialog);
// The job's result once it has come; true when it closes the dialog (an export or import done).
bool take_job_result(TransferDialog& dialog, ImportContext& context);

void switch_mode(TransferDialog& dialog, TransferMode mode, const std::string& default_path);
// Opens the Open or Save chooser for the current mode unless one is open already.
void open_chooser(TransferDialog& dialog, const FrameContext& context);
// Carries out `action` unless a job runs; true when it closes the dialog.
bool run_action(TransferDialog& dialog, TransferAction action, FrameContext& context);

std::size_t export_count(const TransferDialog& dialog);
std::size_t import_count(const TransferDialog& dialog);
// The busy line's text of the running job.
std::string_view busy_text(const TransferJob& job);

// What the user pressed in one drawn frame.
struct BodyPresses {
    std::optional<TransferAction> action;
    std::optional<TransferMode> mode;  // the other segment of the mode switch
    bool browse = false;
    bool close = false;  // the close button, Escape or the backdrop
};

// Draws the dialog as the state stands; check boxes and the path are edited in place.
BodyPresses draw_transfer_dialog(tessel_ui::Ui& ui, TransferDialog& dialog);

// One frame: answers, drawing, then what was pressed; false once the dialog closes.
bool show(tessel_ui::Ui& ui, TransferDialog& dialog, FrameContext& context);
// The same with the plug-in's store, secrets, chooser and job starter.
bool show(tessel_ui::Ui& ui, live::LiveLink& live, const dialogs::DialogTools& tools, TransferDialog& dialog,
          std::vector<halvex::PluginRequest>& toasts);

}  // namespace opc_ui::transfer
