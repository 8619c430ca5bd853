// The saved OPC UA connections: "workspace.json" in the plug-in's "opcua" folder, read once when
// the plug-in is built and written whole after every change of the list. A save only turns the
// store into its text; the store's writer (writer.hpp) puts the text on disk on a thread of
// its own, so that the window never waits for a slow disk. A file that cannot be read is moved
// aside ("workspace.json.broken-<unix seconds>") and is never written over.
#pragma once

#include <opc_ui/store/profile.hpp>

#include <hvx_core/result.hpp>
#include <hvx_core/secret.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::store {

using Clock = std::chrono::system_clock;

// The content of "workspace.json".
struct File {
    std::uint32_t version = 1;
    std::vector<std::string> sites;
    std::vector<Profile> profiles;
    friend bool operator==(const File&, const File&) = default;
};

inline constexpr std::uint32_t layout_version = 1;

// The file's text as read straight: errors name their line and column; versions past 1 refused.
hvx_core::Result<File> read_workspace_text(std::string_view text);
// Always version 1; five lines for an empty workspace.
std::string workspace_text(const std::vector<std::string>& sites, const std::vector<Profile>& profiles);

// The file at `path`; none when there is no file; else the read, parse or version error.
hvx_core::Result<std::optional<File>> load_workspace(const std::filesystem::path& path);

// "<path>.broken-<unix seconds>" (0 before the epoch).
std::filesystem::path broken_name(const std::filesystem::path& path, Clock::time_point now);

struct Store {
    std::vector<std::string> sites;   // each once, compared ignoring ASCII case
    std::vector<Profile> profiles;    // ids unique
    std::vector<std::string> connection_ids;  // every explorer connection of all protocols; never saved
    std::optional<std::filesystem::path> workspace_path;  // none: no configuration folder, nothing written
    std::optional<std::string> warning;  // what went wrong with the file at start-up
    std::uint64_t generation = 0;        // grows with every save attempt
    // An unreadable file that could not be moved aside: saves try again and write nothing until it
    // has moved, so that the user's file is never replaced by an empty workspace.
    std::optional<std::filesystem::path> unread_in_place;
    // The text of the latest save, until the writer takes it; a later save replaces it.
    std::optional<std::string> unwritten;
};

// Loads the store from `path` (none: no configuration folder). A missing file is an empty store; a
// file that cannot be read is moved aside and the store starts empty with the notice in `warning`.
Store open_workspace(const std::optional<std::filesystem::path>& path, Clock::time_point now = Clock::now());

// The id slug of a name, "connection" when empty, then "-2", "-3" ... while a saved profile, an
// explorer connection or the bench simulator has it.
std::string unique_profile_id(const Store& store, std::string_view name);

// Whether `id` is its own slug (lower-case ASCII letters and digits joined by single "-"): only
// such an id may name secret entries and files, so an id from outside cannot reach another entry.
bool is_plain_id(std::string_view id);

// "Unsorted" for a site name that is empty or only white space; any other name as it is.
std::string site_or_unsorted(std::string_view site);

// Adds `site` (made "Unsorted" when blank) unless a site of that name, ignoring ASCII case, exists.
void intern_site(Store& store, std::string_view site);

enum class SecretKind : std::uint8_t { Password = 0, KeyPassphrase = 1 };
struct SecretUpdate {
    SecretKind kind = SecretKind::Password;
    std::optional<hvx_core::Secret> text;  // none: the secret is removed or left alone
};

// Stores the profile (a blank site made "Unsorted", its site interned; same id replaced in place,
// else appended) and saves. The store keeps the change when saving is refused. The secrets themselves go
// to the secret store through the secret worker; a typed password only clears `password_missing`.
hvx_core::Status upsert_profile(Store& store, Profile profile, const std::vector<SecretUpdate>& secrets = {},
                                Clock::time_point now = Clock::now());

// Leaves the whole store's text (version 1) in `unwritten` for the writer. Success without any text
// when there is no path. Refused, with nothing to write, while an unreadable file that could not be
// moved aside is still in place and still cannot be moved: whether anything may be written at all
// is decided here, at once; how the write itself goes, the writer reports later.
hvx_core::Status save_workspace(Store& store, Clock::time_point now = Clock::now());

}  // namespace opc_ui::store
