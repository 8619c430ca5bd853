/*
 * Looks up the download folder in the user-dirs file, found through XDG_CONFIG_HOME or else under
 * HOME. The first line that sets the key decides, and the file is read again on each call.
 */
#include <mqtt_ui/plugin/download_folder.hpp>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace mqtt_ui::plugin {

namespace fs = std::filesystem;

std::optional<fs::path> download_folder() {
    const char* home = std::getenv("HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    fs::path file;
    if (config && *config) file = fs::path(config) / "user-dirs.dirs";
    else if (home && *home) file = fs::path(home) / ".config" / "user-dirs.dirs";
    else return std::nullopt;
    // A file that cannot be opened gives no lines, so the result is none.
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        constexpr std::string_view key = "XDG_DOWNLOAD_DIR=";
        if (!line.starts_with(key)) continue;
        std::string value = line.substr(key.size());
        // The size check keeps a lone quote from counting as both ends.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (value.starts_with("$HOME")) {
            if (!home || !*home) return std::nullopt;
            // Drops the five characters of "$HOME": with HOME at /home/u, "$HOME/Downloads"
            // becomes "/home/u/Downloads".
            value = std::string(home) + value.substr(5);
        }
        if (value.empty() || value.front() != '/') return std::nullopt;
        // With an error code, is_directory reports a failed look-up as false instead of throwing.
        std::error_code ec;
        if (!fs::is_directory(value, ec)) return std::nullopt;
        return fs::path(value);
    }
    return std::nullopt;
}

}  // namespace mqtt_ui::plugin
