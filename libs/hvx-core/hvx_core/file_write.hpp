// Crash-safe file writes: a temporary file beside the target, flushed to disk, then renamed over it,
// and the folder flushed so that the rename itself is on the disk when success is reported.
// A reader therefore sees either the old file or the new one, never a torn mixture, and a crash or a
// full disk in the middle of a write leaves the old file as it was.
//
// The temporary file sits in the target's folder under a fresh name, the target's name, a dot, six
// random characters and ".tmp" ("settings.json.k3X9qa.tmp"). It is created with O_EXCL and without
// following a link, so nothing planted under any name (a symbolic link, a hard link to another
// file) can redirect or truncate anything, and two writers never share a temporary file. It gets
// the final file's mode from the start. A save holds a lock on its temporary file until the file
// has its final name; a save killed midway leaves the file behind, unlocked, and the next save of
// the same target removes it first (a private one overwritten with zeros before). A save that fails
// removes its own temporary file at once, a private one likewise overwritten with zeros first.
#pragma once

#include <hvx_core/result.hpp>

#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <sys/types.h>

namespace hvx_core {

// Writes an ordinary file (settings, project files, exports): missing parent folders are created
// (0777 less the umask), the file gets 0666 less the umask. The error text is the operating
// system's description of the failed step; after a failure the target is unchanged.
Status write_atomic(const std::filesystem::path& path, std::span<const std::byte> bytes);
Status write_atomic(const std::filesystem::path& path, std::string_view text);

// The same for files that hold secrets: the file is owner-only (0600) whatever the umask.
Status write_private(const std::filesystem::path& path, std::span<const std::byte> bytes);
Status write_private(const std::filesystem::path& path, std::string_view text);

struct WriteOptions {
    mode_t mode = 0666;            // permissions of the new file (less the umask unless `exact_mode`)
    bool exact_mode = false;       // set the mode again on the open file, before any byte is written
    bool create_parents = true;    // create missing parent folders
    std::string_view temp_suffix = ".tmp";  // the temporary file's name ends with this
};

// The general form behind the two above.
Status write_file_atomic(const std::filesystem::path& path, std::span<const std::byte> bytes,
                         const WriteOptions& options = {});
Status write_file_atomic(const std::filesystem::path& path, std::string_view text,
                         const WriteOptions& options = {});

// Older names of `write_private`.
inline Status write_private_file(const std::filesystem::path& path, std::span<const std::byte> bytes) {
    return write_private(path, bytes);
}
inline Status write_private_file(const std::filesystem::path& path, std::string_view text) {
    return write_private(path, text);
}

// Removes the temporary files that saves of `target` killed midway left beside it: each name of
// the writer's pattern ("<target>.<6 letters or digits><suffix>") that is a regular file of this
// user with no other name and that no save under way holds locked. Files of an owner-only exact
// mode (the secrets) are overwritten with zeros and flushed first, so that an old copy does not
// stay readable. Symbolic links and other names are left alone; failures are ignored. Every save
// does this before it writes; callers use it for targets they may not write again soon.
void remove_stale_temporaries(const std::filesystem::path& target, const WriteOptions& options = {});

// Removes a folder that holds secrets (a PKI folder and its private keys) with everything in it,
// as the clean-up above removes a secret's leftover: each regular file of this user with no other
// name is overwritten with zeros and flushed before its name goes, so that no old key stays
// readable on the disk. A symbolic link, in the folder or as the folder itself, is removed as a
// link and never followed, so nothing outside is touched. Failures are ignored: what cannot be
// removed stays.
void remove_private_folder(const std::filesystem::path& folder);

// Reads a whole file; the error is the operating system's description.
Result<std::string> read_file(const std::filesystem::path& path);

// At most `max_bytes` of a file from its start, read as a stream, so that a file of any size costs
// no more memory than that; `cut` tells that the file held more.
struct FilePrefix {
    std::string bytes;
    bool cut = false;
};
Result<FilePrefix> read_file_prefix(const std::filesystem::path& path, std::size_t max_bytes);

// The same stream handed to `take` block by block instead of kept, for readers that need only
// what they are working on; the result is whether the file held more than `max_bytes`.
Result<bool> read_file_blocks(const std::filesystem::path& path, std::size_t max_bytes,
                              const std::function<void(std::string_view)>& take);

// Flushes the file at `path`, then the folder that holds it, to the disk: a copy made there
// survives a power cut once this returned, so its original may go.
Status sync_to_disk(const std::filesystem::path& path);

namespace file_write_testing {
// Called with the temporary file's path once it is complete, synced and closed, just before the
// rename. Tests use it to stop a writer at the worst moment; nullptr (the default) calls nothing.
void set_before_rename_hook(void (*hook)(const std::filesystem::path& temp));
// Called with the temporary file's path when a save failed, once a secret's bytes are overwritten
// and just before the file is removed; tests open it there to see what stays on the disk.
void set_before_discard_hook(void (*hook)(const std::filesystem::path& temp));
}  // namespace file_write_testing

}  // namespace hvx_core
