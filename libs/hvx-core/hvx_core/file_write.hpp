// Crash-safe file writes: a temporary file beside the target, flushed to disk, then renamed over it.
// A reader therefore sees either the old file or the new one, never a torn mixture.
#pragma once

#include <hvx_core/result.hpp>

#include <filesystem>
#include <span>
#include <string_view>
#include <sys/types.h>

namespace hvx_core {

struct WriteOptions {
    mode_t mode = 0644;            // permissions of the new file (before the umask unless `exact_mode`)
    bool exact_mode = false;       // set the mode again on the open file, so the umask cannot widen it
    bool create_parents = true;    // create missing parent folders
    std::string_view temp_suffix = ".tmp";
};

// Writes `bytes` to `path` + temp_suffix, fsyncs it, closes it and renames it over `path`.
// The error text is the operating system's description of the failed step.
Status write_file_atomic(const std::filesystem::path& path, std::span<const std::byte> bytes,
                         const WriteOptions& options = {});
Status write_file_atomic(const std::filesystem::path& path, std::string_view text,
                         const WriteOptions& options = {});

// The same with permissions 0600 set on the open file: for keys and secret stores.
Status write_private_file(const std::filesystem::path& path, std::span<const std::byte> bytes);
Status write_private_file(const std::filesystem::path& path, std::string_view text);

// Reads a whole file; the error is the operating system's description.
Result<std::string> read_file(const std::filesystem::path& path);

}  // namespace hvx_core
