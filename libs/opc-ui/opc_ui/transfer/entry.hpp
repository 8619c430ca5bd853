// OPC UA connections in the application's transfer file: each saved profile as the workspace's
// object without its "id", keys in byte order at every level. An import gets a fresh id and takes
// over nothing that is this computer's own business: the trusted server certificate (trust lives in
// the PKI folders) and the paths of a certificate login's files are cleared, and the preview says so.
#pragma once

#include <opc_ui/store/profile.hpp>
#include <opc_ui/store/store.hpp>

#include <hvx_core/result.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace opc_ui::transfer {

std::string entry_text(const store::Profile& profile);

// The profile of an entry: "not a server profile: ...", "no name", "<url> is not an opc.tcp:// URL".
hvx_core::Result<store::Profile> read_entry(std::string_view text);

struct Preview {
    std::string name;
    std::string url;
    std::optional<std::string> note;  // what the user must review after the import
    friend bool operator==(const Preview&, const Preview&) = default;
};

// What an import of `profile` leaves for the user to do again, or none.
std::optional<std::string> review_note(const store::Profile& profile);

hvx_core::Result<Preview> preview_entry(std::string_view text);

// Clears what only the computer the profile comes from may decide: a certificate login's file
// paths (which local files are read and sent) and the trusted server certificate.
void clear_local_state(store::Profile& profile);

// `profile` as it comes into `store` from another computer (a transfer entry or the export file):
// a fresh id from its name, the password asked for again, no trust data, no local file paths.
store::Profile imported(const store::Store& store, store::Profile profile);

// Saves the entry as a new connection; its new id, or the reading or saving error. A refused save
// leaves the store's connections and sites as they were.
hvx_core::Result<std::string> import_entry(store::Store& store, std::string_view text,
                                           store::Clock::time_point now = store::Clock::now());

}  // namespace opc_ui::transfer
