// The application's settings, kept as one JSON object in "settings.json" in the configuration
// folder: the theme, the side panel, the window and the projects opened last. Each protocol keeps
// its own settings elsewhere.
#pragma once

#include <hvx_core/result.hpp>

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halvex {

// The most projects the settings remember.
inline constexpr std::size_t recent_projects_limit = 8;

struct Settings {
    bool dark = true;
    // The side-panel section shown: "explorer", "browse", "project", "certs", "recordings" or
    // "problems".
    std::string side = "explorer";
    bool side_visible = true;
    float side_width = 300;                  // points
    std::array<float, 2> window{1440, 900};  // inner width and height of the main window, points
    bool maximized = false;
    std::optional<std::string> last_project;
    std::vector<std::string> recent_projects;  // newest first, no duplicates, at most 8
    // The keys this version does not know (a newer one wrote them), in the file's order, each with
    // its value's JSON text; written back after the known keys, so running an older version never
    // loses a newer version's settings.
    std::vector<std::pair<std::string, std::string>> unknown_keys;

    // The file's text: two-space indentation, the known keys in the order above and then the unknown
    // ones, floats in their shortest
    // form with a fraction or an exponent ("300.0"), no line feed after the closing brace. A float
    // that is not finite is written as its default, since JSON has no such number and a null would
    // make the whole file unreadable.
    std::string to_json() const;

    // Writes `to_json()` through a temporary file that is synced and renamed over `path`; the
    // error is the failed step's cause.
    hvx_core::Status save(const std::filesystem::path& path) const;

    bool operator==(const Settings&) const = default;
};

// Parses the settings text. Every key the text lacks takes its default and keys the application
// does not know are kept as they are (one given twice keeps its last value; one nested deeper than
// 128 levels in all is dropped with a warning in the log); an error when the text is not one JSON object whose known keys have
// the right types, or gives a known key twice. The recent projects keep the first of repeated paths
// and at most the first eight.
hvx_core::Result<Settings> parse_settings(std::string_view text);

// Reads "settings.json" with all-or-nothing defaults: any failure gives the default record. A file
// that exists but cannot be used is left as it is, and a copy is kept beside it as
// "settings.json.bad" so that the user's recent projects survive the next save.
Settings read_settings(const std::filesystem::path& path);

}  // namespace halvex
