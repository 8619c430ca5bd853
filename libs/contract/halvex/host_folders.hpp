// The folders the shell settles once at start and hands to each plug-in's factory. A plug-in keeps
// its own files in a folder of its own under them and decides that layout itself; the shell knows
// no plug-in's files.
#pragma once

#include <filesystem>
#include <optional>

namespace halvex {

struct HostFolders {
    // The application's configuration and data folders; none when neither HALVEX_CONFIG_DIR nor a
    // home folder gives them.
    struct App {
        std::filesystem::path config;
        std::filesystem::path data;
    };
    std::optional<App> app;
    std::filesystem::path working;    // the current folder; empty when it cannot be read
    std::filesystem::path temporary;  // the temporary folder
};

}  // namespace halvex
