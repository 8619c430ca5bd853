// What the application asks of a file dialog, and what it gets back.
#pragma once

#include <halvex/file_chooser.hpp>

#include <hvx_core/result.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace halvex::file_dialog {

using Filter = FileFilter;
using DialogRequest = FileRequest;

// The chosen path, or nothing when the user cancelled.
using Outcome = std::optional<std::filesystem::path>;
// An error text, or the outcome.
using Answer = FileAnswer;

// The answer when no dialog can be shown at all.
inline constexpr const char* no_portal = "No desktop portal (no D-Bus session bus)";

}  // namespace halvex::file_dialog
