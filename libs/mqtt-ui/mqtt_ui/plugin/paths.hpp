// Where the MQTT plug-in keeps its files, as the application hands them over.
#pragma once

#include <filesystem>
#include <optional>

namespace mqtt_ui::plugin {

struct Paths {
    std::optional<std::filesystem::path> connections_file;  // none: nothing is saved
    std::filesystem::path recordings;
};

}  // namespace mqtt_ui::plugin
