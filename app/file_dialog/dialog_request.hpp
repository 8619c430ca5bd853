// What the application asks of a file dialog, and what it gets back.
#pragma once

#include <hvx_core/result.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace halvex::file_dialog {

struct Filter {
    std::string name;                     // "Halvex projects"
    std::vector<std::string> extensions;  // "hvx.yaml", "yaml" (a leading dot is allowed); empty: no filter
};

struct DialogRequest {
    std::string title;                                // the dialog's window title
    std::optional<std::string> file_name;             // a suggested name: with one the dialog saves, else it opens
    std::optional<std::filesystem::path> start_folder;
    Filter filter;
};

// The chosen path, or nothing when the user cancelled.
using Outcome = std::optional<std::filesystem::path>;
// An error text, or the outcome.
using Answer = hvx_core::Result<Outcome>;

// The answer when no dialog can be shown at all.
inline constexpr const char* no_portal = "No desktop portal (no D-Bus session bus)";

}  // namespace halvex::file_dialog
