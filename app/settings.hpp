// The application's settings record, kept as one JSON object in "settings.json".
#pragma once

#include <hvx_core/result.hpp>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace halvex {

struct Settings {
    std::array<float, 2> window{1440, 900};  // inner width and height of the main window, points
    bool maximized = false;
    std::string side = "explorer";           // the side section shown last
    float side_width = 300;
    bool side_visible = true;
    bool dark = true;
    std::optional<std::string> last_project;
    std::vector<std::string> recent_projects;

    // Writes the record as JSON (two-space indent, fixed key order) through a temporary file that
    // is synced and renamed over `path`. The error names the failed step's cause.
    hvx_core::Status save(const std::filesystem::path& path) const;

    bool operator==(const Settings&) const = default;
};

// Parses the settings text. Every key the text lacks takes its default; an error when the text is
// not a JSON object of the right types (a wrong type, a key given twice, trailing data).
hvx_core::Result<Settings> parse_settings(std::string_view text);

// Reads "settings.json" with all-or-nothing defaults: any failure gives the default record. A file
// that exists but cannot be used is left as it is, and a copy is kept beside it as
// "settings.json.bad" so that the user's recent projects survive the next save.
Settings read_settings(const std::filesystem::path& path);

}  // namespace halvex
