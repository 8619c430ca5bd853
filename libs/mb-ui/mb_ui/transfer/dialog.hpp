// The Modbus connections transfer: the export file that Pellam reads too, its reading for import,
// the preview of its entries and the import of the ticked ones; and the dialog that drives them.
// SSH secrets travel only when the user asks, sealed with a passphrase the user types.
#pragma once

#include <mb_ui/plugin/files.hpp>
#include <mb_ui/store/connection_store.hpp>
#include <mb_ui/transfer/entry.hpp>
#include <mb_ui/transfer/file_read.hpp>

#include <mb_engine/commands.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/result.hpp>
#include <hvx_core/secret_store.hpp>

#include <tessel_ui/context.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mb_ui::plugin {
struct ViewCtx;
}

namespace mb_ui {
// What the transfer dialogs are asked to open.
enum class TransferRequest : std::uint8_t { Import, Export };
}

namespace mb_ui::transfer {

// Writes every saved connection, without ids, to `path` (replaced whole, readable by its owner
// only). With a passphrase the SSH secrets go along, sealed with it. The number written.
hvx_core::Result<std::size_t> export_file(const store::ConnectionStore& store, const std::filesystem::path& path,
                                          std::optional<std::string_view> passphrase);
// The same from a copy of the saved connections and the secret store (none: not available), for
// the secrets worker: reading the secrets may wait for the keyring and sealing takes long.
hvx_core::Result<std::size_t> export_file(const std::vector<mb_engine::ConnectionProfile>& connections,
                                          const hvx_core::SecretCell::Value& secrets, const std::filesystem::path& path,
                                          std::optional<std::string_view> passphrase);
// The text of an export, as `export_file` writes it.
hvx_core::Result<std::string> export_text(const store::ConnectionStore& store, std::optional<std::string_view> passphrase);
hvx_core::Result<std::string> export_text(const std::vector<mb_engine::ConnectionProfile>& connections,
                                          const hvx_core::SecretCell::Value& secrets, std::optional<std::string_view> passphrase);

struct PreviewRow {
    std::string name;
    std::string detail;
    std::optional<std::string> problem;  // needs attention
    std::optional<std::string> error;    // can't import
    bool already_saved = false;
    friend bool operator==(const PreviewRow&, const PreviewRow&) = default;
};

struct ImportPreview {
    std::filesystem::path path;
    std::vector<PreviewRow> rows;
    std::vector<TransferEntry> entries;
    std::set<std::size_t> selection;  // importable rows only

    std::size_t importable() const;
    // Toggles an importable row; other rows never change the selection.
    void toggle(std::size_t row);
    bool all_selected() const;
    // Ticks every importable row, or clears the selection when all are ticked.
    void toggle_all();
};

// The badges of a row, in the order they are drawn: "already saved", "can't import", "needs attention".
std::vector<std::string_view> badges(const PreviewRow& row);

ImportPreview build_preview(std::filesystem::path path, std::vector<TransferEntry> entries, const store::ConnectionStore& store);

struct ImportOutcome {
    std::vector<std::string> notes;
    std::vector<std::string> errors;
    std::uint64_t imported = 0;
    std::uint64_t skipped = 0;
};
// Saves every selected entry as a new connection with its own id, its secrets in the secret store,
// and queues it for the engine. Connections saved before are never changed.
ImportOutcome apply_import(ImportPreview preview, store::ConnectionStore& store, std::vector<mb_engine::engine::Command>& commands);

// The same in three steps, so that the secret store is used off the window's thread: the profiles
// saved in the frame, their secrets stored on the secrets worker, the outcome and the engine
// commands back in a frame.
struct StagedImport {
    struct Saved {
        mb_engine::ConnectionProfile profile;
        std::vector<std::pair<std::string, std::string>> secrets;  // as read from the file
        std::optional<std::string> problem;                        // the preview's "needs attention"
    };
    std::filesystem::path path;
    std::vector<Saved> saved;
    ImportOutcome outcome;  // the entries skipped so far
    // Whether storing the secrets uses the secret store at all.
    bool touches_secrets() const;
};
StagedImport save_imported_profiles(ImportPreview preview, store::ConnectionStore& store);
// Clears what a deleted connection left under each new id and writes the imported secrets; for
// each saved entry the notes of the secrets that were not stored.
std::vector<std::vector<std::string>> store_import_secrets(const StagedImport& staged, const hvx_core::SecretCell::Value& secrets);
ImportOutcome finish_import(StagedImport staged, const std::vector<std::vector<std::string>>& secret_notes,
                            std::vector<mb_engine::engine::Command>& commands);
// "Imported 1 connection. 2 skipped."
std::string outcome_line(const ImportOutcome& outcome);

struct TransferDialog;
// What a step run on the secrets worker leaves for the frame to do with its result.
using FinishStep = std::function<void(TransferDialog&, plugin::ViewCtx&)>;
struct WorkerStep {
    hvx_core::Receiver<FinishStep> reply;
    std::string label;  // "Exporting…", shown while the dialog waits
};

// The dialog's state between frames.
struct TransferDialog {
    std::optional<plugin::files::DialogHandle> file_dialog;
    std::optional<WorkerStep> work;  // an export, a sealed file's reading or an import's secrets
    bool saving = false;  // the pending file dialog is the export's
    std::optional<ImportPreview> preview;
    std::optional<ImportOutcome> outcome;
    std::optional<std::string> error;
    std::optional<std::pair<std::size_t, std::filesystem::path>> last_export;
    bool include_secrets = false;
    std::string passphrase;  // seals an export's secrets, opens an import's
    std::optional<TransferRequest> request;  // what the opener asked, taken on the first frame
    float below_list = 0;    // the height the body drew under the entry list last frame
};

// One frame; false once the dialog closes.
bool show(tessel_ui::Context& ctx, TransferDialog& dialog, plugin::ViewCtx& view);

}  // namespace mb_ui::transfer
