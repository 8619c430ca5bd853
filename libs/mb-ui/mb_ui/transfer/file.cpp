// The Modbus connections export file and the preview and import of its entries; the file is read
// in file_read.cpp.
#include <mb_ui/transfer/dialog.hpp>

#include <mb_ui/plugin/hooks.hpp>
#include <mb_ui/plugin/secret_jobs.hpp>
#include <mb_ui/transfer/seal.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_core/log.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mb_ui::transfer {
namespace {

using nlohmann::json;

// A map named by an imported connection must stay inside the maps folder.
bool plain_file_name(std::string_view name) {
    // Refuses "..", "maps/a.json" and "/a.json", while "..a.json" is an ordinary name and passes.
    // An embedded null is refused because system calls end a path there, so the file opened would
    // differ from the name checked.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// Returns the first offending name for the message, devices before the simulator. An empty name
// means that no map is named, so it is not a fault.
std::optional<std::string> unsafe_map(const mb_engine::ConnectionProfile& p) {
    for (const auto& d : p.devices)
        if (!d.map_file.empty() && !plain_file_name(d.map_file)) return d.map_file;
    if (const auto* sim = std::get_if<mb_engine::SimulatorTransport>(&p.transport.value); sim && !sim->map_file.empty() && !plain_file_name(sim->map_file))
        return sim->map_file;
    return std::nullopt;
}

// Null stands for both "no secret store" and "the store gave no value". Callers treat it as
// unavailable, not as an error in itself.
hvx_core::SecretCell::Value secrets_of(const store::ConnectionStore& store) {
    if (store.secrets)
        if (auto got = store.secrets->get()) return *got;
    return nullptr;
}

}  // namespace

hvx_core::Result<std::string> export_text(const store::ConnectionStore& store, std::optional<std::string_view> passphrase) {
    return export_text(store.connections, secrets_of(store), passphrase);
}

// Secrets are read only when a passphrase is given, so an export without one needs no secret
// store. The first failure ends the whole export: the caller gets the complete text or an error,
// not a shorter list.
hvx_core::Result<std::string> export_text(const std::vector<mb_engine::ConnectionProfile>& connections,
                                          const hvx_core::SecretCell::Value& cell, std::optional<std::string_view> passphrase) {
    json list = json::array();
    for (const auto& c : connections) {
        json entry = transfer::export_connection(c);
        if (!entry.is_object()) return hvx_core::fail(fmt::format("\"{}\" is not an object", c.name));
        // The id belongs to this machine's store; the importing side makes its own.
        entry.erase("id");
        if (passphrase && plugin::has_ssh_tunnel(c.transport)) {
            // Checked here and not at the start, so a null cell stops the export only when a
            // connection really has a tunnel whose secrets are wanted.
            if (!cell) return hvx_core::fail(fmt::format("\"{}\": could not read its SSH secret: the secret store is not available", c.name));
            json secrets = json::object();
            // false stands for the SSH password and true for the key passphrase, in the naming of
            // plugin::ssh_secret_name.
            for (const bool key : {false, true}) {
                auto read = cell->read(plugin::ssh_secret_name(c.id, key));
                if (!read) return hvx_core::fail(fmt::format("\"{}\": could not read its SSH secret: {}", c.name, read.error()));
                // A successful read may still hold nothing. That means no such secret is stored,
                // and the key is left out.
                if (*read) secrets[std::string(key ? transfer::ssh_key_passphrase_key : transfer::ssh_password_key)] = (*read)->reveal();
            }
            // A tunnel without stored secrets gets no sealed member, so its entry looks the same
            // as in an export without a passphrase.
            if (!secrets.empty()) {
                std::string plain = secrets.dump();
                auto sealed = transfer::seal(plain, *passphrase);
                std::fill(plain.begin(), plain.end(), '\0');
                if (!sealed) return hvx_core::fail(fmt::format("\"{}\": {}", c.name, sealed.error()));
                entry[std::string(transfer::sealed_secrets_key)] = std::move(*sealed);
            }
        }
        list.push_back(std::move(entry));
    }
    // The outer members in the order Pellam writes them; nlohmann's objects sort theirs.
    std::string text = "{\n  \"type\": \"Pellam Connections\",\n  \"version\": 1,\n  \"connections\": ";
    std::string inner = list.dump(2);
    // Shifts the list two spaces to the right, to sit inside the outer object: "[\n  {" becomes
    // "[\n    {". Stepping on by 3 passes the newline and the two spaces just inserted; a smaller
    // step from the same place would find that newline again without end. Line breaks inside JSON
    // strings are escaped, so only the layout is touched.
    for (std::size_t at = 0; (at = inner.find('\n', at)) != std::string::npos; at += 3) inner.replace(at, 1, "\n  ");
    text += inner;
    text += "\n}";
    return text;
}

hvx_core::Result<std::size_t> export_file(const store::ConnectionStore& store, const std::filesystem::path& path,
                                          std::optional<std::string_view> passphrase) {
    return export_file(store.connections, secrets_of(store), path, passphrase);
}

hvx_core::Result<std::size_t> export_file(const std::vector<mb_engine::ConnectionProfile>& connections,
                                          const hvx_core::SecretCell::Value& secrets, const std::filesystem::path& path,
                                          std::optional<std::string_view> passphrase) {
    auto text = export_text(connections, secrets, passphrase);
    if (!text) return std::unexpected(std::move(text.error()));
    // Through a temporary file: a failed write leaves an earlier export whole; with secrets, owner-only.
    if (auto written = passphrase ? hvx_core::write_private(path, *text) : hvx_core::write_atomic(path, *text); !written)
        return hvx_core::fail(fmt::format("{}: {}", path.string(), written.error()));
    HVX_INFO("store", fmt::format("exported {} connections; secrets included: {}", connections.size(), passphrase ? "yes" : "no"),
             {"module", "mb_ui::transfer"});
    // Counts the connections written, whether or not they had secrets.
    return connections.size();
}

std::size_t ImportPreview::importable() const {
    return std::size_t(std::count_if(rows.begin(), rows.end(), [](const PreviewRow& r) { return !r.error; }));
}

// Rows with an error can't be selected. erase returns 0 when the row was not in the selection, and
// then it is inserted.
void ImportPreview::toggle(std::size_t row) {
    if (row >= rows.size() || rows[row].error) return;
    if (!selection.erase(row)) selection.insert(row);
}

// Comparing sizes is enough because the functions here put only rows without an error into the
// selection. With 5 rows and 1 error, 4 selected rows mean all. A preview with nothing to import
// is not "all selected".
bool ImportPreview::all_selected() const { return importable() > 0 && selection.size() == importable(); }

// A partial selection is filled up first; only a full one is cleared. Filling also takes rows that
// are already saved, which build_preview leaves out at the start.
void ImportPreview::toggle_all() {
    if (all_selected()) {
        selection.clear();
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].error) selection.insert(i);
}

std::vector<std::string_view> badges(const PreviewRow& row) {
    std::vector<std::string_view> out;
    if (row.already_saved) out.push_back("already saved");
    // An error hides the lesser problem, so a row shows at most one of these two, possibly after
    // "already saved".
    if (row.error) out.push_back("can't import");
    else if (row.problem) out.push_back("needs attention");
    return out;
}

// rows[i] describes entries[i], and save_imported_profiles relies on the shared index, so every
// entry gets a row, even one that could not be read.
ImportPreview build_preview(std::filesystem::path path, std::vector<TransferEntry> entries, const store::ConnectionStore& store) {
    ImportPreview p;
    p.path = std::move(path);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        PreviewRow row;
        if (!entries[i]) {
            row.error = entries[i].error();
        } else if (const auto bad = unsafe_map(entries[i]->profile)) {
            row.error = fmt::format("\"{}\": map {} is not a file name in the maps folder", entries[i]->profile.name, *bad);
        } else {
            const auto& profile = entries[i]->profile;
            row.name = profile.name;
            row.detail = transfer::transport_summary(profile.transport);
            row.problem = transfer::missing_maps_note(profile, store.maps);
            row.already_saved = std::any_of(store.connections.begin(), store.connections.end(),
                                            [&](const auto& c) { return c.name == profile.name; });
            // A connection whose name is already in the store starts unselected, so importing the
            // same file twice adds nothing unless the user asks. Names are compared exactly, and
            // only with the store: two entries of one file with the same name both start selected.
            if (!row.already_saved) p.selection.insert(i);
        }
        p.rows.push_back(std::move(row));
    }
    // Moved only after the loop, which still reads the profiles through references into the
    // vector.
    p.entries = std::move(entries);
    return p;
}

// A tunnel counts even when the entry brought no secrets, because store_import_secrets then still
// erases what is stored under its id.
bool StagedImport::touches_secrets() const {
    return std::any_of(saved.begin(), saved.end(),
                       [](const Saved& s) { return !s.secrets.empty() || plugin::has_ssh_tunnel(s.profile.transport); });
}

// The first of three import steps: it saves the profiles and notes what the next two need. Entries
// in error, entries not selected and failed saves all count as skipped, but an unselected entry
// adds no message, being the user's choice.
StagedImport save_imported_profiles(ImportPreview preview, store::ConnectionStore& store) {
    StagedImport out;
    out.path = std::move(preview.path);
    for (std::size_t i = 0; i < preview.entries.size(); ++i) {
        auto& entry = preview.entries[i];
        const auto& row = preview.rows[i];
        if (row.error) {
            ++out.outcome.skipped;
            out.outcome.errors.push_back(*row.error);
            continue;
        }
        if (!preview.selection.contains(i)) {
            ++out.outcome.skipped;
            continue;
        }
        // Reading the entry's value is allowed here because build_preview gives each unreadable
        // entry a row error, and those rows have been passed over above.
        mb_engine::ConnectionProfile profile = entry->profile;
        // Chosen inside the loop, after the earlier entries were handed to the store, so the id is
        // worked out against the store as it stands now.
        profile.id = slug(store, profile.name);
        if (auto saved = store.upsert(profile); !saved) {
            ++out.outcome.skipped;
            out.outcome.errors.push_back(fmt::format("\"{}\" not saved: {}", profile.name, saved.error()));
            // Leaves no connection in the list under the id whose save failed.
            std::erase_if(store.connections, [&](const auto& c) { return c.id == profile.id; });
            continue;
        }
        out.saved.push_back({std::move(profile), std::move(entry->secrets), row.problem});
    }
    return out;
}

// Needs only the staged import and the cell, not the connection store. notes[i] belongs to
// staged.saved[i]. A secret that fails to save gives a note and does not undo the import of its
// connection.
std::vector<std::vector<std::string>> store_import_secrets(const StagedImport& staged, const hvx_core::SecretCell::Value& cell) {
    std::vector<std::vector<std::string>> notes(staged.saved.size());
    for (std::size_t i = 0; i < staged.saved.size(); ++i) {
        const auto& [profile, secrets, problem] = staged.saved[i];
        // A deleted connection's secrets under the same id never come along with the new one.
        if (cell && plugin::has_ssh_tunnel(profile.transport))
            for (const bool key : {false, true}) (void)cell->erase(plugin::ssh_secret_name(profile.id, key));
        for (const auto& [key, value] : secrets) {
            const bool passphrase = key == transfer::ssh_key_passphrase_key;
            // Keys other than the two SSH secrets are ignored.
            if (!passphrase && key != transfer::ssh_password_key) continue;
            // A missing cell is turned into a failed status, so it takes the same path to the log
            // and the note as a failed write.
            const auto written = cell ? cell->write(plugin::ssh_secret_name(profile.id, passphrase), hvx_core::Secret(value))
                                      : hvx_core::Status(hvx_core::fail("the secret store is not available"));
            if (written) continue;
            HVX_WARN("secrets", fmt::format("imported SSH secret of {} not saved: {}", profile.name, written.error()),
                     {"module", "mb_ui::transfer"});
            notes[i].push_back(fmt::format("{}: the SSH secret was not saved ({}); enter it again", profile.name, written.error()));
        }
    }
    return notes;
}

ImportOutcome finish_import(StagedImport staged, const std::vector<std::vector<std::string>>& secret_notes,
                            std::vector<mb_engine::engine::Command>& commands) {
    ImportOutcome out = std::move(staged.outcome);
    for (std::size_t i = 0; i < staged.saved.size(); ++i) {
        auto& [profile, secrets, problem] = staged.saved[i];
        // The bound check allows fewer notes than connections, for instance an empty list when no
        // secrets step was run.
        if (i < secret_notes.size()) out.notes.insert(out.notes.end(), secret_notes[i].begin(), secret_notes[i].end());
        if (problem) out.notes.push_back(fmt::format("{}: {}", profile.name, *problem));
        HVX_INFO("store", fmt::format("imported connection {} ({})", profile.name, profile.id), {"module", "mb_ui::transfer"});
        ++out.imported;
    }
    HVX_INFO("store", fmt::format("imported {} connections from {}, {} skipped", out.imported, staged.path.string(), out.skipped),
             {"module", "mb_ui::transfer"});
    // A separate loop after the messages, since moving the profile out leaves its name and id
    // unusable for them.
    for (auto& s : staged.saved) commands.push_back(mb_engine::engine::Command{mb_engine::engine::Command::Add{std::move(s.profile)}});
    return out;
}

// Runs the three steps in their required order: ids must exist before secrets are stored under
// them, and the secrets are dealt with before the Add commands are queued.
ImportOutcome apply_import(ImportPreview preview, store::ConnectionStore& store, std::vector<mb_engine::engine::Command>& commands) {
    StagedImport staged = save_imported_profiles(std::move(preview), store);
    const auto notes = store_import_secrets(staged, secrets_of(store));
    return finish_import(std::move(staged), notes, commands);
}

// One imported and two skipped gives "Imported 1 connection. 2 skipped."; three and none gives
// "Imported 3 connections."
std::string outcome_line(const ImportOutcome& o) {
    return fmt::format("Imported {} connection{}.{}", o.imported, o.imported == 1 ? "" : "s",
                       o.skipped ? fmt::format(" {} skipped.", o.skipped) : std::string());
}

}  // namespace mb_ui::transfer
