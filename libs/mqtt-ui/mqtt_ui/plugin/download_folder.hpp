// The user's download folder, where the views' exports go.
#pragma once

#include <filesystem>
#include <optional>

namespace mqtt_ui::plugin {

// XDG_DOWNLOAD_DIR of the user-dirs file ("$HOME/Downloads" or an absolute path, in quotes), when it
// names a folder that exists; none otherwise.
std::optional<std::filesystem::path> download_folder();

}  // namespace mqtt_ui::plugin
