// The OPC UA plug-in's own view settings, "settings.json" in its configuration folder beside
// "workspace.json": the dark theme flag and the side panel's width (carried through as they were
// read), the inspector's width and the watch lists opened or saved most recently.
#pragma once

#include <hvx_core/result.hpp>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::settings {

inline constexpr float default_side_width = 300.0f;
inline constexpr float default_inspector_width = 380.0f;

struct Settings {
    bool dark = true;
    float side_width = default_side_width;
    float inspector_width = default_inspector_width;
    std::vector<std::string> recent_watch;  // newest first

    friend bool operator==(const Settings&, const Settings&) = default;
};

// The file's text read straight, as "workspace.json" is (an object or the array of the four values
// in key order; unknown keys skipped, a key given twice refused, missing keys at their defaults; a
// width any JSON number a float can hold). Any problem at all gives the defaults of all four:
// the file is rewritten whole by the next save, so nothing is reported.
Settings read_text(std::string_view text);
// A missing or unreadable file gives the defaults.
Settings read(const std::filesystem::path& path);

// The store's JSON text form with the keys in the order above: six lines for the defaults, widths
// as the shortest text that reads back as the same float ("420.0" for 420).
std::string text(const Settings& settings);

// Writes the file through a temporary file beside it, creating missing folders.
hvx_core::Status write(const Settings& settings, const std::filesystem::path& path);

}  // namespace opc_ui::settings
