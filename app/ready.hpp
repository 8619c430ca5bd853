// The ready file: when HALVEX_READY_FILE names a file, "ready" is written into it once, after the
// first frame ran, so that scripts and tests know the window is up.
#pragma once

#include <hvx_core/result.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace halvex {

// The path HALVEX_READY_FILE names; an empty value counts as unset.
std::optional<std::filesystem::path> ready_file_from_env(const std::optional<std::string>& value);

// Creates or truncates the file and writes the five bytes "ready".
hvx_core::Status write_ready_file(const std::filesystem::path& path);

}  // namespace halvex
