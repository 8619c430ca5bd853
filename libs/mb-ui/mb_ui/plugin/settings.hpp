// The Modbus plug-in's own preferences, "settings.json" in its configuration folder: the address
// notation, whether the engine polls, and an inspector panel width. The window has one inspector
// width, kept by the OPC UA plug-in; this one is read and written back as it stands, so that the
// file stays what it was.
#pragma once

#include <mb_core/notation.hpp>

#include <hvx_core/result.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace mb_ui::plugin {

inline constexpr float default_inspector_width = 380.0f;

struct Settings {
    mb_core::Notation notation = mb_core::Notation::ZeroBased;
    bool polling = true;
    float inspector_width = default_inspector_width;

    friend bool operator==(const Settings&, const Settings&) = default;
};

// Absent keys take their defaults and unknown keys are skipped; a text that is not JSON, holds a
// key twice, or has a value of the wrong kind (a notation other than the three names) gives the
// defaults for all three. A width of null reads as the default.
Settings parse_settings(std::string_view text);
// A missing or unreadable file gives the defaults.
Settings read_settings(const std::filesystem::path& file);

// {"notation", "polling", "inspector_width"} in that order, two-space indentation; the width as the
// shortest text that reads back to the same float with ".0" for whole numbers, null when not finite.
std::string settings_text(const Settings& settings);

// Writes the file through a temporary file; a failure is logged ("Modbus settings not saved: {}",
// target "store") and returned.
hvx_core::Status save_settings(const std::filesystem::path& file, const Settings& settings);

}  // namespace mb_ui::plugin
